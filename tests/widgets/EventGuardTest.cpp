// The event loop's last guard: a failure that leaves an event handler is logged and shown in the
// program's error box, and the program (and a modal loop it ran in) goes on.
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/GuardedApplication.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A failure that unwinds through Qt's delivery of an input event leaves the few bytes Qt had
// allocated for that event (its event point, a guard's count): the price of going on instead of
// ending the program. The leak checker is told to overlook what is allocated meanwhile.
struct UnwindThroughQt {
#if defined(__SANITIZE_ADDRESS__)
    UnwindThroughQt() {
        __lsan_disable();
    }
    ~UnwindThroughQt() {
        __lsan_enable();
    }
#endif
};

QStringList g_logged;

// The guard's lines (other categories are left out).
void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category);
    if (category == QLatin1String("parvane.errors")) g_logged << category + QStringLiteral(": ") + message;
}

class EventGuard : public ::testing::Test {
protected:
    EventGuard() {
        AddTableTexts({"PVERR1"});
        g_logged.clear();
        m_previous = qInstallMessageHandler(Record);
    }
    ~EventGuard() override { qInstallMessageHandler(m_previous); }

    TempAppFolder app;
    DialogResponder responder;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(EventGuard, AHandlerThatThrowsIsShownLoggedAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    std::optional<UnwindThroughQt> unwind(std::in_place); // from the button's first guard on
    QPushButton button;
    button.setObjectName(QStringLiteral("cmdFails"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1)
            throw AppError(5, QStringLiteral("cmdFails_Click"), QStringLiteral("the handler failed"));
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    unwind.reset();
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Prompt,
              "An unexpected error stopped the last action. The program goes on; please check the last "
              "result.\r\nthe handler failed");
    EXPECT_EQ(responder.Records()[0].Buttons, vbCritical | vbOKOnly);
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged[0].startsWith("parvane.errors: ")) << g_logged[0].toStdString();
    EXPECT_TRUE(g_logged[0].contains("QPushButton cmdFails")) << g_logged[0].toStdString();
    EXPECT_TRUE(g_logged[0].contains("error 5 (cmdFails_Click): the handler failed"))
        << g_logged[0].toStdString();
    // The same line in the developer log's file.
    QFile file(
        app.File(QStringLiteral("Log_Reports/") + QLatin1String(GuardedApplication::DeveloperLogFileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().endsWith(g_logged[0].mid(QStringLiteral("parvane.errors: ").size()).toUtf8() + '\n'));

    // The button still works.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(responder.Records().size(), 1u);
}

TEST_F(EventGuard, AModalWindowWhoseHandlerThrowsStaysAliveAndCloses) {
    QDialog dialog;
    dialog.setModal(true);
    bool thrown = false;
    QTimer::singleShot(0, &dialog, [&] {
        thrown = true;
        throw std::runtime_error("a timer's handler failed");
    });
    // After the failure the modal loop still runs: OK (accept) ends it normally.
    QTimer::singleShot(50, &dialog, [&] { dialog.accept(); });
    // The modal loop is run here rather than by exec(): a failure that got out of exec() would
    // leave the dialog pointing at its ended loop, and its end would crash the test program.
    QEventLoop modal;
    QObject::connect(&dialog, &QDialog::finished, &modal, &QEventLoop::quit);
    dialog.show();
    try {
        modal.exec(QEventLoop::DialogExec);
    } catch (const std::exception& e) {
        FAIL() << "the failure got out of the modal loop: " << e.what();
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(thrown);
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 1);
    EXPECT_TRUE(responder.MsgBoxPrompts()[0].endsWith("\r\na timer's handler failed"));
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
