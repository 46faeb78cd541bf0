/*
 * Builds and drives the first-run language dialog. The constructor creates a white header with a
 * painted globe, two screens that share one place (the language box and a wait message), and a
 * button strip. Form_Load fills the box with painted flags. Next checks the choice, switches to
 * the wait screen and opens CONFIG_GEN. It then either stores the language key and accepts, or
 * shows a message and ends through End with code 2 or 3. Exit and Esc end with code 0.
 */
#include "app/SelectLanguage.h"

#include "app/ToolkitTranslation.h"
#include "app/modSettings.h"
#include "comms/Delay.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/Display.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "widgets/WindowKit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The flags of the five languages, drawn 24 x 16.
QPixmap Flag(const QString& key) {
    // Painted on a white 24 x 16 pixmap to match the box's icon size. Any key other than the four
    // named ones gets the English drawing.
    QPixmap pm(24, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    // Three equal 8-pixel bands side by side.
    auto vertical = [&](QColor a, QColor b, QColor c) {
        p.fillRect(0, 0, 8, 16, a);
        p.fillRect(8, 0, 8, 16, b);
        p.fillRect(16, 0, 8, 16, c);
    };
    if (key == QLatin1String("French")) {
        vertical(QColor(0, 35, 149), Qt::white, QColor(237, 41, 57));
    } else if (key == QLatin1String("Italian")) {
        vertical(QColor(0, 146, 70), Qt::white, QColor(206, 43, 55));
    } else if (key == QLatin1String("German")) {
        p.fillRect(0, 0, 24, 6, Qt::black);
        p.fillRect(0, 5, 24, 6, QColor(221, 0, 0));
        p.fillRect(0, 11, 24, 5, QColor(255, 206, 0));
    } else if (key == QLatin1String("Spanish")) {
        p.fillRect(0, 0, 24, 16, QColor(170, 21, 27));
        p.fillRect(0, 4, 24, 8, QColor(241, 191, 0));
    } else { // English
        p.fillRect(0, 0, 24, 16, QColor(1, 33, 105));
        p.setRenderHint(QPainter::Antialiasing);
        // The white diagonals go first and the narrower red ones on top. The pen is then dropped
        // so the rectangles after it fill without an outline.
        p.setPen(QPen(Qt::white, 4));
        p.drawLine(0, 0, 24, 16);
        p.drawLine(0, 16, 24, 0);
        p.setPen(QPen(QColor(200, 16, 46), 1.5));
        p.drawLine(0, 0, 24, 16);
        p.drawLine(0, 16, 24, 0);
        p.setPen(Qt::NoPen);
        p.fillRect(9, 0, 6, 16, Qt::white);
        p.fillRect(0, 5, 24, 6, Qt::white);
        p.fillRect(10, 0, 4, 16, QColor(200, 16, 46));
        p.fillRect(0, 6, 24, 4, QColor(200, 16, 46));
    }
    p.end();
    return pm;
}

// The header picture of the dialog: a globe.
QPixmap Globe(int size) {
    // Drawn on a transparent square inside a 3-pixel margin: a filled disc, an inner ellipse 40%
    // as wide, the two centre lines, and two parallels at 28% and 72% of the height.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(3, 3, size - 6, size - 6);
    p.setBrush(QColor(61, 114, 201));
    p.setPen(QPen(QColor(29, 63, 143), 2));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(216, 228, 255), 1.5));
    p.drawEllipse(r.adjusted(r.width() * 0.3, 0, -r.width() * 0.3, 0));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.left() + 5, r.top() + r.height() * 0.28),
               QPointF(r.right() - 5, r.top() + r.height() * 0.28));
    p.drawLine(QPointF(r.left() + 5, r.top() + r.height() * 0.72),
               QPointF(r.right() - 5, r.top() + r.height() * 0.72));
    p.end();
    return pm;
}

struct Entry {
    const char* key;
    const char* shown;
};
// The key is the value that is checked and stored; the shown name is the item text. This order is
// the box's order, so French comes first and Form_Load selects it.
constexpr Entry kEntries[] = {{"French", "Français"},
                              {"German", "Deutsch"},
                              {"Spanish", "Español"},
                              {"English", "English"},
                              {"Italian", "Italiano"}};

} // namespace

// Both screens are built here, and Form_Load decides which one shows. Next and Exit are connected
// through Trapped, each under its own error name.
SelectLanguage::SelectLanguage() : FixedDialog(nullptr, "SelectLanguage", 6720, 4710, ToolCloseBoxFrame) {
    setWindowTitle(QStringLiteral("Application First Run Setup"));
    setModal(true);

    Frame1 = MakeControl<QFrame>(this, "Frame1", -120, -120, 6975, 1095);
    Frame1->setAutoFillBackground(true);
    QPalette white = Frame1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame1->setPalette(white);
    Frame1->setFrameShape(QFrame::Box);
    Image1 = MakeControl<QLabel>(Frame1, "Image1", 5520, 120 + 120, 825, 810);
    Image1->setPixmap(Globe(Twips(810)));
    Label1 = MakeControl<QLabel>(Frame1, "Label1", 480, 480, 4500, 375);
    Label1->setText(QStringLiteral("Setup Languages"));
    ChangeFont(Label1, 0, true);

    Screen1 = MakeControl<QFrame>(this, "Screen1", 0, 960, 6735, 3135);
    Label3 = MakeControl<QLabel>(Screen1, "Label3", 480, 840, 5000, 375);
    Label4 = MakeControl<QLabel>(Screen1, "Label4", 480, 240, 5000, 375);
    Label4->setText(QStringLiteral("Setup Languages"));
    ChangeFont(Label4, 0, true);
    LanguageFlags = MakeControl<QComboBox>(Screen1, "LanguageFlags", 480, 1560 - 960 + 600, 3975, 330);
    // The box is editable, and NoInsert keeps typed text from becoming a new entry, which is why
    // Next looks the typed text up again.
    LanguageFlags->setEditable(true);
    LanguageFlags->setInsertPolicy(QComboBox::NoInsert);
    LanguageFlags->setIconSize(QSize(24, 16));
    LanguageFlags->setMinimumHeight(Twips(330));

    Screen2 = MakeControl<QFrame>(this, "Screen2", 0, 960, 6735, 3135);
    Label5 = MakeControl<QLabel>(Screen2, "Label5", 480, 360, 5760, 2400);
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame2 = MakeControl<QFrame>(this, "Frame2", -120, 3960, 6975, 855);
    Frame2->setFrameShape(QFrame::NoFrame);
    Command1 = MakeControl<QPushButton>(Frame2, "Command1", 840, 240, 1215, 375);
    Command1->setText(QStringLiteral("Back"));
    Command1->setEnabled(false);
    Command1->setAutoDefault(false);
    Command2 = MakeControl<QPushButton>(Frame2, "Command2", 2760, 240, 1215, 375);
    Command2->setText(QStringLiteral("Next"));
    Command2->setDefault(true);
    Command3 = MakeControl<QPushButton>(Frame2, "Command3", 4680, 240, 1215, 375);
    Command3->setText(QStringLiteral("Exit"));
    Command3->setAutoDefault(false);

    connect(Command2, &QPushButton::clicked, this,
            Trapped("ErrSelectLanguageCommand2ClickHandler", [this] { Command2_Click(); }));
    connect(Command3, &QPushButton::clicked, this,
            Trapped("ErrSelectLanguageCommand3ClickHandler", [this] { Command3_Click(); }));
}

// Each call appends the five entries again, so the box holds five entries only after a single
// call.
void SelectLanguage::Form_Load() {
    Screen1->show();
    Screen2->hide();
    Label3->setText(QStringLiteral("Select your Language"));
    for (const Entry& e : kEntries)
        LanguageFlags->addItem(QIcon(Flag(QString::fromLatin1(e.key))), QString::fromUtf8(e.shown),
                               QString::fromLatin1(e.key));
    LanguageFlags->setCurrentIndex(0);
}

void SelectLanguage::keyPressEvent(QKeyEvent* event) {
    // Esc always exits. Enter runs Next only while Next is enabled; once the first Next has
    // disabled it, Enter falls through to the base handler.
    if (event->key() == Qt::Key_Escape) {
        Command3_Click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Command2->isEnabled()) {
        Command2_Click();
        return;
    }
    FixedDialog::keyPressEvent(event);
}

void SelectLanguage::End(int exitCode) {
    // Set before EndProgram, so a Next that comes after an intercepted end returns at once.
    m_ended = true;
    EndProgram(exitCode);
    reject(); // reached only while ending is intercepted
}

void SelectLanguage::Command3_Click() {
    End(0);
}

void SelectLanguage::Command2_Click() {
    if (m_ended) return;
    // 1. The chosen entry: the one whose shown text the box holds.
    const int index = LanguageFlags->findText(LanguageFlags->currentText(), Qt::MatchExactly);
    if (index >= 0) InitLanguage = LanguageFlags->itemText(index);
    if (index < 0 || InitLanguage.isEmpty()) return;
    const QString key = LanguageFlags->itemData(index).toString();

    // 2. The second screen.
    Screen1->hide();
    Screen2->show();
    // Next stays disabled from here on, so a second click or Enter cannot start another store.
    Command2->setEnabled(false);
    Label5->setText(
        QStringLiteral("Completing the Setup.\r\n\r\nSetup is now Installing the Language Files.      "
                       "This may take few minutes!  Please wait until the Language Specific files "
                       "are installed."));

    // 3. Row 1 of the settings table, through a connection of our own.
    Db::Connection db;
    Db::Recordset rs;
    try {
        // If the database fails to open or CONFIG_GEN has no rows, a message names the SQLite file
        // and the program ends with code 2.
        db.Open(Settings::DatabasePath());
        rs.Open(db, QStringLiteral("CONFIG_GEN"));
        if (rs.Eof())
            ThrowRuntimeError(Err::DatabaseError, QStringLiteral("CONFIG_GEN"),
                              QStringLiteral("CONFIG_GEN has no rows"));
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("The settings database %1 cannot be opened to store the language: %2")
                   .arg(Db::SqlitePathFor(Settings::DatabasePath()), e.Description),
               vbOKOnly | vbCritical);
        End(2);
        return;
    }

    // 5. and 6., with their own failure path.
    try {
        // An unconfigured key ends with code 3 before any translation is installed.
        if (!Settings::IsInterfaceLanguage(key)) {
            MsgBox(QStringLiteral("Invalid Language Selection OR Selected Language is Not Configured.."),
                   vbOKOnly);
            End(3);
            return;
        }
        // The boxes from here on, and the program's after it, speak the chosen language.
        ToolkitTranslation::Install(key);
        const QString relative = Settings::HelpFileRelativePath(key);
        // The help file lives under "Help Files/" in the application folder. If it is missing, a
        // message shows its relative path followed by "Not Found" and the program ends with code
        // 3.
        const QString file = AppFolder::Join(QStringLiteral("Help Files/") + relative);
        if (!QFileInfo(file).isFile()) {
            MsgBox(relative + QStringLiteral("Not Found"), vbOKOnly);
            End(3);
            return;
        }
        // Column 2 of row 1 gets the key, e.g. "German", not the shown "Deutsch". Both connection
        // and recordset are closed before Delay(50) and accept.
        rs.SetValue(2, key);
        rs.Close();
        db.Close();
        Delay(50);
        accept();
    } catch (const AppError&) {
        MsgBox(QStringLiteral("Language Files not found."), vbOKOnly);
        try {
            rs.SetValue(2, QStringLiteral("NULL"));
        } catch (const AppError&) {
        }
        End(3);
    }
}
