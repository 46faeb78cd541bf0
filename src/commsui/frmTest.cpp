/*
 * Builds a fixed window for trying device protocol strings by hand. A Modbus section frames a
 * request from hex fields, appends a CRC and logs what was sent and received. A character-protocol
 * section offers help text and a scripted run of messages. Line work goes through the PortOwner's
 * control via small helpers that select line settings, open the port and write bytes; each
 * operation then waits a fixed time and reads the owner's received bytes. Handlers that touch the
 * line run through Serial, which holds a DeviceTransfer and disables the line buttons. Closing
 * sets m_closed, which the long loops test after each wait.
 */
#include "commsui/frmTest.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortOwner.h"
#include "comms/modCRC.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Window size in twips, passed to Twips for the fixed size.
constexpr int kWidth = 13380;
constexpr int kHeight = 9450;

// The two fixed line settings: the Modbus tests use the first, and the character-protocol tests
// and probes use the second.
const QString kModbusLine = QStringLiteral("4800,N,8,1");
const QString kAsciiLine = QStringLiteral("4800,E,7,1");

// The detection's line settings, 1 to 25.
QString DetectionEntry(int i) {
    static const int bauds[] = {4800, 4800, 9600, 19200, 2400, 1200, 4800};
    // Entries 22 to 25 are even parity with 7 data bits at four baud rates: 22 gives "1200,E,7,1"
    // and 25 gives "19200,E,7,1".
    if (i >= 22) {
        static const int asciiBauds[] = {1200, 2400, 9600, 19200};
        return QStringLiteral("%1,E,7,1").arg(asciiBauds[i - 22]);
    }
    static const char* const rests[] = {"N,8,1", "E,8,1", "O,8,1"};
    // Entries 1 to 21 walk seven baud rates within each of three parity groups. For example, i = 1
    // gives "4800,N,8,1", and i = 10 gives "9600,E,8,1", because (10-1)%7 = 2 and (10-1)/7 = 1.
    // Values outside 1 to 25 index past the arrays, so callers must keep to that range.
    return QStringLiteral("%1,%2").arg(bauds[(i - 1) % 7]).arg(QLatin1String(rests[(i - 1) / 7]));
}

// A label that only names the control beside it.
QLabel* Tag(QWidget* parent, const QString& text, int left, int top, int width) {
    // The label has no object name and no member keeps it; the window owns it as its parent.
    auto* l = new QLabel(text, parent);
    l->setGeometry(TwipsRect(left, top, width, 255));
    return l;
}

// One field of an example frame and what it is.
struct Field {
    const char* bytes;
    const char* what;
};
struct Example {
    const char* heading; // a line before the example, or nullptr
    const char* frame;
    std::vector<Field> fields;
    const char* closing; // a line after the fields, or nullptr
};

// Lays out the subject, then for each example: a blank line, the optional heading, a numbered
// "egN. " frame line, a blank line, one line per field and the optional closing. Fields are
// left-justified to 12 characters so the descriptions line up; "01" gets ten spaces of padding
// plus the two-space gap. Longer fields are not cut, so their descriptions start further right.
QString HelpText(const QString& subject, const std::vector<Example>& examples) {
    QStringList lines{subject};
    int n = 0;
    for (const Example& e : examples) {
        lines << QString();
        if (e.heading) lines << QString::fromLatin1(e.heading);
        lines << QStringLiteral("eg%1. ").arg(++n) + QString::fromLatin1(e.frame) << QString();
        for (const Field& f : e.fields)
            lines << QStringLiteral("%1  %2")
                         .arg(QString::fromLatin1(f.bytes), -12)
                         .arg(QString::fromLatin1(f.what));
        if (e.closing) lines << QString::fromLatin1(e.closing);
    }
    return lines.join(QLatin1Char('\n'));
}

const char* const kFunction = "is the function number";
const char* const kCrc = "is the CRC code for this string";

// Picks the help by the two-character code taken from the function list. Any other code gives an
// empty string, which leaves the help box blank.
QString FunctionHelp(const QString& code) {
    if (code == QLatin1String("01"))
        return HelpText(QStringLiteral("This is a function to read the required no of bits from the device"),
                        {{nullptr,
                          "01,1F,00,08,31,D8",
                          {{"01", kFunction},
                           {"1F", "denotes that class 15 of unit 1 is being accessed"},
                           {"00", "indicates parameter 0 of instance 0"},
                           {"08", "is the number of bits to read"},
                           {"31,D8", kCrc}},
                          nullptr},
                         {nullptr,
                          "01,2F,3A,02,A3,70",
                          {{"01", kFunction},
                           {"2F", "denotes that class 15 of unit 2 is being accessed"},
                           {"3A", "indicates parametr 26 of instance 1"},
                           {"02", "is the number of bits to read"},
                           {"A3,70", kCrc}},
                          nullptr}});
    if (code == QLatin1String("03"))
        return HelpText(QStringLiteral("This is a function to read the required no of words from the device"),
                        {{nullptr,
                          "03,ED,16,01,5F,F5",
                          {{"03", kFunction},
                           {"ED", "denotes that class 13 of unit E is being accessed"},
                           {"16", "indicates parameter 22 of instance 0"},
                           {"01", "is the number of words to read"},
                           {"5F,F5", kCrc}},
                          nullptr},
                         {nullptr,
                          "03,1F,00,08,30,60",
                          {{"03", kFunction},
                           {"1F", "denotes that class 15 of unit 1 is being accessed"},
                           {"00", "indicates parameter 0 of instance 0"},
                           {"08", "is the number of words to read"},
                           {"30,60", kCrc}},
                          nullptr}});
    if (code == QLatin1String("05"))
        return HelpText(QStringLiteral("This is a function to write to a single bit in the device memory."),
                        {{nullptr,
                          "05,11,00,FF,00,AC,CC",
                          {{"05", kFunction},
                           {"11", "denotes that class 1 of unit 1 is being accessed"},
                           {"00", "indicates bit 0 of instance 0"},
                           {"FF,00", "sets the bit"},
                           {"AC,CC", kCrc}},
                          nullptr},
                         {nullptr,
                          "05,13,02,00,00,4D,44",
                          {{"05", kFunction},
                           {"13", "denotes that class 3 of unit 1 is being accessed"},
                           {"02", "indicates bit 2 of instance 0"},
                           {"00,00", "resets the bit"},
                           {"4D,44", kCrc}},
                          nullptr}});
    if (code == QLatin1String("06"))
        return HelpText(QStringLiteral("This is a function to write a single word in the device memory."),
                        {{nullptr,
                          "06,EC,01,00,03,89,51",
                          {{"06", kFunction},
                           {"EC", "denotes that class 12 of unit E is being accessed"},
                           {"01", "indicates parameter 1 of instance 0"},
                           {"00,03", "is the value to write"},
                           {"89,51", kCrc}},
                          "Thus we have set PC port poll interval to 03h = 384ms"},
                         {nullptr,
                          "06,22,13,00,08,56,7B",
                          {{"06", kFunction},
                           {"22", "denotes that class 2 of unit 2 is being accessed"},
                           {"13", "indicates parameter 19 of instance 0"},
                           {"00,08", "is the value to write"},
                           {"56,7B", kCrc}},
                          "Thus we have set O/P cycle time as 08h = 32 sec"}});
    if (code == QLatin1String("08"))
        return HelpText(QStringLiteral("This is a function for checking communication..."),
                        {{"If check is for unit E...",
                          "08,00,00,xx,xx,xx,xx",
                          {{"08", kFunction},
                           {"00,00", "the address field for this function is fixed"},
                           {"xx,xx", "is the password which puts the device into its diagnostic mode"},
                           {"xx,xx", kCrc}},
                          nullptr},
                         {"If check is for any slave...",
                          "08,10,00,xx,xx,xx,xx",
                          {{"08", kFunction},
                           {"10,00", "to access the slave no 1 we use top 4 bits of the address"},
                           {"xx,xx", "is the password which puts the device into its diagnostic mode"},
                           {"xx,xx", kCrc}},
                          nullptr}});
    if (code == QLatin1String("10"))
        return HelpText(
            QStringLiteral("This is a function to write a multiple words in the device memory."),
            {{nullptr,
              "10,11,60,04,00,00,00,00,00,04,00,04,84,BD",
              {{"10", kFunction},
               {"11", "denotes that class 1 of unit 1 is being accessed"},
               {"60", "indicates parameter 0 of instance 3"},
               {"04", "is the number of words to write"},
               {"00,00,00,00,00,04,00,04", "is the data"},
               {"84,BD", kCrc}},
              "Thus we have written into output class,inst 3 And this will fill the first 3 parameters"},
             {nullptr,
              "10,12,40,05,00,00,00,00,00,01,F8,2F,F8,2F,AC,85",
              {{"10", kFunction},
               {"12", "denotes that class 2 of unit 1 is being accessed"},
               {"40", "indicates parameter 0 of instance 2"},
               {"05", "is the number of words to write"},
               {"00,00,00,00,00,01,F8,2F,F8,2F", "is the data"},
               {"AC,85", kCrc}},
              "Thus we have written to Setpoint class,instance 2 And this will fill the first 4 "
              "parameters"}});
    return {};
}

// The type number is the list index plus one. The list has a fifth type, which falls to the
// default text like any other number.
QString TypeHelp(int type) {
    const auto lines = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l) out << QString::fromLatin1(s);
        return out.join(QLatin1Char('\n'));
    };
    switch (type) {
    case 1:
        return lines({"This is a function to test communication with one of the slaves", "eg. L01??*",
                      "L    is the start of message character and indicates access of controller parameters",
                      "01   is the address of the first slave (Slave no can be(0-99))",
                      "??   asks the slave to answer", "*    is the end of message character"});
    case 2:
        return lines({"This is a function to read parameter value or modify it", "eg. L01S?*", "eg. L01S+*",
                      "L    is the start of message character for a controller",
                      "01   is the slave addressed",
                      "S    is the parameter's character identifier, here the setpoint",
                      "?    requests the parameter value", "+    increments the parameter value by one",
                      "*    is the end of message character"});
    case 3:
        return lines({"This is a function to request change of a parameter value", "eg. L01D#67252*",
                      "L    is the start of message character for a controller",
                      "01   is the slave addressed", "D    is here the derivative time constant",
                      "#    says that data follows",
                      "67252 is the data, read as 67.25: the last digit stands for a positive value with two "
                      "decimal places",
                      "*    is the end of message character"});
    case 4:
        return lines({"This message is sent only after a positive response to the type 3 message, to command "
                      "the change of the parameter value",
                      "eg. L01DI*", "L    is the start of message character for a controller",
                      "01   is the slave addressed", "D    is here the PID rate",
                      "I    commands the requested change", "*    is the end of message character"});
    default:
        return QStringLiteral("To be written after understanding");
    }
}

// The port window's control.
CommControl* Control() {
    // Each helper looks the control up through PortOwner on every call rather than keeping a
    // pointer.
    return PortOwner::Instance()->VantorComm;
}

void Select(const QString& settings) {
    // Only changes the line settings; it neither opens the port nor clears received data.
    Control()->SetSettings(settings);
}

void Open() {
    // Does nothing when the port is already open, so the operations call it before each send.
    if (!Control()->PortOpen()) Control()->SetPortOpen(true);
}

void SendBytes(const QByteArray& bytes) {
    // Bytes go out as a Latin-1 string, so each byte value 0 to 255 becomes the character of the
    // same code.
    Control()->Output(QString::fromLatin1(bytes));
}

// Sets the port number; the control refuses a change while its port is open, so the number it
// already has is left alone.
void SelectPort(int16_t n) {
    if (Control()->CommPort() != n) Control()->SetCommPort(n);
}

// A field of one or two hex digits as its byte; anything else is a type mismatch.
uint8_t HexByte(const QString& field) {
    // Takes one or two hex digits in either case. For example, "a" gives 10, "1F" gives 31 and
    // "ff" gives 255.
    if (field.isEmpty() || field.size() > 2) ThrowRuntimeError(Err::TypeMismatch);
    uint value = 0;
    for (const QChar c : field) {
        // A character's position in the digit string is its value; indexOf gives -1 for anything
        // that is not a hex digit.
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0) ThrowRuntimeError(Err::TypeMismatch);
        value = value * 16 + uint(digit);
    }
    return uint8_t(value);
}

QString HexPair(uint8_t byte) {
    // Always two upper-case digits; for example, 10 gives "0A".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// Appends CRCgen's 16-bit result low byte first, so a CRC of 0x1234 appends 0x34 and then 0x12.
// The frame is taken by value, so the caller's array is left as it was. Every caller here runs
// CRC16Setup before its first CRC.
QByteArray WithCrc(QByteArray frame) {
    const uint16_t crc = CRCgen(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

} // namespace

// Writes each byte in upper-case hex without a leading zero, each followed by a comma. For
// example, bytes 01 08 0A give "1,8,A,", and an empty reply gives an empty string.
QString ReplyCodes(const QByteArray& reply) {
    QString codes;
    for (const char c : reply) codes += QString::number(uint8_t(c), 16).toUpper() + QLatin1Char(',');
    return codes;
}

frmTest::frmTest()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    Named(this, WindowNames::frmTest);
    setFixedSize(Twips(kWidth), Twips(kHeight));
    // With no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    setWindowTitle(QStringLiteral("Device Protocol Strings"));
    setFont(MakeFont("Tahoma", 8.25));

    Label22 = MakeControl<QLabel>(this, "Label22", 120, 180, 2895, 255);
    Label22->setText(QStringLiteral("Select Protocol To Communicate"));
    cmbProtocol = MakeControl<QComboBox>(this, "cmbProtocol", 3060, 120, 1995, 315);
    cmdAutoDetect = MakeControl<QPushButton>(this, "cmdAutoDetect", 5160, 90, 1575, 375);
    cmdAutoDetect->setText(QStringLiteral("Auto Detect.."));
    lblAutoDetect = MakeControl<QLabel>(this, "lblAutoDetect", 6840, 150, 6420, 375);

    // The Modbus section.
    Shape1 = MakeControl<QFrame>(this, "Shape1", 120, 600, 13140, 4455);
    Shape1->setFrameShape(QFrame::Box);
    Label1 = MakeControl<QLabel>(this, "Label1", 240, 720, 3000, 375);
    Label1->setText(QStringLiteral("ModBus Strings"));
    ChangeFont(Label1, 12, true);
    Tag(this, QStringLiteral("Function"), 240, 1260, 1215);
    cmbModBus = MakeControl<QComboBox>(this, "cmbModBus", 1560, 1230, 4215, 315);
    Tag(this, QStringLiteral("Slave Address"), 240, 1740, 1215);
    cmbModBusSlave = MakeControl<QComboBox>(this, "cmbModBusSlave", 1560, 1710, 1095, 315);
    cmbModBusSlave->setEditable(true);
    Tag(this, QStringLiteral("HI"), 2760, 2040, 495)->setAlignment(Qt::AlignCenter);
    Tag(this, QStringLiteral("LO"), 3360, 2040, 495)->setAlignment(Qt::AlignCenter);
    lblOne = MakeControl<QLabel>(this, "lblOne", 240, 2340, 2415, 255);
    txtHIOne = MakeControl<QLineEdit>(this, "txtHIOne", 2760, 2310, 495, 315);
    txtLOOne = MakeControl<QLineEdit>(this, "txtLOOne", 3360, 2310, 495, 315);
    lblTwo = MakeControl<QLabel>(this, "lblTwo", 240, 2820, 2415, 255);
    txtHITwo = MakeControl<QLineEdit>(this, "txtHITwo", 2760, 2790, 495, 315);
    txtLOTwo = MakeControl<QLineEdit>(this, "txtLOTwo", 3360, 2790, 495, 315);
    Tag(this, QStringLiteral("Data Frame"), 240, 3300, 1215);
    txtModbusDataFrame = MakeControl<QLineEdit>(this, "txtModbusDataFrame", 1560, 3270, 3255, 315);
    // Shows output only; cmdModBusFrame_Click fills it with the framed string.
    txtModbusDataFrame->setEnabled(false);
    Tag(this, QStringLiteral("(read only)"), 4920, 3300, 975);
    cmdModBusFrame = MakeControl<QPushButton>(this, "cmdModBusFrame", 240, 3840, 1455, 375);
    cmdModBusFrame->setText(QStringLiteral("Frame String"));
    cmdModBusSend = MakeControl<QPushButton>(this, "cmdModBusSend", 1800, 3840, 1215, 375);
    cmdModBusSend->setText(QStringLiteral("Send"));
    cmdCRC = MakeControl<QPushButton>(this, "cmdCRC", 3120, 3840, 1215, 375);
    cmdCRC->setText(QStringLiteral("&CRC"));
    Command1 = MakeControl<QPushButton>(this, "Command1", 4440, 3840, 1335, 375);
    Command1->setText(QStringLiteral("Command1"));
    Tag(this, QStringLiteral("Help"), 6000, 720, 1215);
    rtbModBus = MakeControl<QTextEdit>(this, "rtbModBus", 6000, 960, 3615, 3975);
    Tag(this, QStringLiteral("Communication Status"), 9720, 720, 2415);
    rtbModbusCommunication = MakeControl<QTextEdit>(this, "rtbModbusCommunication", 9720, 960, 3435, 3975);

    // The character-protocol section.
    Shape2 = MakeControl<QFrame>(this, "Shape2", 120, 5160, 13140, 4170);
    Shape2->setFrameShape(QFrame::Box);
    Label2 = MakeControl<QLabel>(this, "Label2", 240, 5280, 3000, 375);
    Label2->setText(QStringLiteral("Tarkel ASCII strings"));
    ChangeFont(Label2, 12, true);
    Tag(this, QStringLiteral("Type"), 240, 5760, 1215);
    // The longest message type fits the list only in a smaller type, up to the help box.
    cmbTarkelASCII = MakeControl<QComboBox>(this, "cmbTarkelASCII", 1560, 5730, 4335, 315);
    ChangeFont(cmbTarkelASCII, 7.5);
    Tag(this, QStringLiteral("Slave Set Point Programmer Address"), 240, 6180, 3375);
    cmbTarkelNumber = MakeControl<QComboBox>(this, "cmbTarkelNumber", 3720, 6150, 855, 315);
    Tag(this, QStringLiteral("Parameter"), 240, 6600, 1215);
    cmbTarkelParameter = MakeControl<QComboBox>(this, "cmbTarkelParameter", 1560, 6570, 2835, 315);
    Tag(this, QStringLiteral("Command"), 240, 7020, 1215);
    cmbTarkelCommand = MakeControl<QComboBox>(this, "cmbTarkelCommand", 1560, 6990, 1455, 315);
    Option1 = MakeControl<QRadioButton>(this, "Option1", 3240, 7020, 615, 255);
    Option1->setText(QStringLiteral("+"));
    Option2 = MakeControl<QRadioButton>(this, "Option2", 3960, 7020, 615, 255);
    Option2->setText(QStringLiteral("-"));
    Tag(this, QStringLiteral("Enter Data"), 240, 7440, 1215);
    txtTarkelData = MakeControl<QLineEdit>(this, "txtTarkelData", 1560, 7410, 1455, 315);
    Tag(this, QStringLiteral("Program Number"), 3120, 7440, 1575);
    txtTarkelProgramNumber = MakeControl<QLineEdit>(this, "txtTarkelProgramNumber", 4800, 7410, 735, 315);
    Tag(this, QStringLiteral("Segment Number"), 240, 7860, 1575);
    cmbTarkelSegment = MakeControl<QComboBox>(this, "cmbTarkelSegment", 1920, 7830, 855, 315);
    cmdTarkelFrame = MakeControl<QPushButton>(this, "cmdTarkelFrame", 240, 8520, 1455, 375);
    cmdTarkelFrame->setText(QStringLiteral("Frame String"));
    cmdTarkelSend = MakeControl<QPushButton>(this, "cmdTarkelSend", 1800, 8520, 1215, 375);
    cmdTarkelSend->setText(QStringLiteral("Send"));
    cmdDOS = MakeControl<QPushButton>(this, "cmdDOS", 3120, 8520, 1575, 375);
    cmdDOS->setText(QStringLiteral("Mimic DOS"));
    ChangeFont(cmdDOS, 8.25, true);
    Tag(this, QStringLiteral("Help"), 6000, 5280, 1215);
    rtbTarkelASCII = MakeControl<QTextEdit>(this, "rtbTarkelASCII", 6000, 5520, 3615, 3675);
    Tag(this, QStringLiteral("Communication Status"), 9720, 5280, 2415);
    rtbTarkelASCIICommunication =
        MakeControl<QTextEdit>(this, "rtbTarkelASCIICommunication", 9720, 5520, 3435, 3675);

    // QComboBox::activated fires only on a user's choice, not on the setCurrentIndex(-1) calls in
    // Form_Load, so the help boxes stay empty until the user picks an item.
    connect(cmbModBus, &QComboBox::activated, this, [this] { cmbModBus_Click(); });
    connect(cmbTarkelASCII, &QComboBox::activated, this, [this] { cmbTarkelASCII_Click(); });
    connect(cmdModBusFrame, &QPushButton::clicked, this, &frmTest::cmdModBusFrame_Click);
    connect(cmdModBusSend, &QPushButton::clicked, this, &frmTest::cmdModBusSend_Click);
    connect(cmdCRC, &QPushButton::clicked, this, &frmTest::cmdCRC_Click);
    connect(Command1, &QPushButton::clicked, this, &frmTest::Command1_Click);
    connect(cmdAutoDetect, &QPushButton::clicked, this, &frmTest::cmdAutoDetect_Click);
    connect(cmdDOS, &QPushButton::clicked, this, &frmTest::cmdDOS_Click);
}

void frmTest::Form_Load() {
    ErrorTrap(QStringLiteral("ErrTestFormLoadHandler"), [&] {
        // The control refuses another number while its port is open; the form then works on
        // that port rather than open empty.
        try {
            SelectPort(1);
        } catch (const AppError&) {
        }
        cmbModBus->addItems({QStringLiteral("01-Read Coil Status (01/02)"),
                             QStringLiteral("03-Read Holding Registers(03/04)"),
                             QStringLiteral("05-Force Single Coil (05)"),
                             QStringLiteral("06-Preset Single Register (06)"),
                             QStringLiteral("08-LoopBack Diagnostic Test (08)"),
                             QStringLiteral("10-Preset Multiple Registers (10)")});
        // With no function chosen, Frame String takes an empty code, which HexByte rejects as a
        // type mismatch.
        cmbModBus->setCurrentIndex(-1);
        // Slave addresses 0 to 255 appear as upper-case hex without padding, "0" to "FF". The list
        // is editable, so any text can still be typed; the Frame button checks it.
        for (int n = 0; n <= 255; ++n) cmbModBusSlave->addItem(QString::number(n, 16).toUpper());
        cmbModBusSlave->setCurrentIndex(-1);
        cmbTarkelASCII->addItems({QStringLiteral("Type 1: {S}{N}??*"),
                                  QStringLiteral("Type 2: {S}{N}{P}{C}*orR{N}{P}{C}*"),
                                  QStringLiteral("Type 3: {S}{N}{P}#{DATA}*orR{N}{P}#{DATA}*"),
                                  QStringLiteral("Type 4: {S}{N}{P}I*orR{N}{P}I*"),
                                  QStringLiteral("Type 5: {S} {N} \\ P S S ? *")});
        cmbTarkelASCII->setCurrentIndex(-1);
        // Two-digit numbers 00 to 99.
        for (int n = 0; n <= 99; ++n)
            cmbTarkelNumber->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        cmbTarkelParameter->addItems({QStringLiteral("M - Process Variable"), QStringLiteral("S - Setpoint"),
                                      QStringLiteral("W - Output Power"), QStringLiteral("V - Deviation"),
                                      QStringLiteral("U - PB2"), QStringLiteral("P - PB1"),
                                      QStringLiteral("I - Reset(or Loop Alarm Time)"),
                                      QStringLiteral("D - Rate"), QStringLiteral("N - Output 1 Cycle Time")});
        // Each character of the string becomes its own one-letter item; the zero test skips any
        // NUL byte.
        for (const char c : QByteArray("HGCEJKFQOBAT^mv[\\ZL]"))
            if (c) cmbTarkelParameter->addItem(QString(QLatin1Char(c)));
        cmbTarkelCommand->addItems(
            {QStringLiteral("+ (HEX 2B)"), QStringLiteral("- (HEX 2D)"), QStringLiteral("? (HEX 3F)")});
        // Two-digit segment numbers 00 to 16.
        for (int n = 0; n <= 16; ++n)
            cmbTarkelSegment->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        // Nothing is chosen until the user chooses.
        for (QComboBox* list : {cmbTarkelNumber, cmbTarkelParameter, cmbTarkelCommand, cmbTarkelSegment})
            list->setCurrentIndex(-1);
        setWindowTitle(Caption("HEAD2"));
    });
}

// Clears both the typed text and the selection of the editable slave list. The function list and
// the two field captions keep their state.
void frmTest::ClearModALL() {
    cmbModBusSlave->setEditText(QString());
    cmbModBusSlave->setCurrentIndex(-1);
    txtHIOne->clear();
    txtLOOne->clear();
    txtHITwo->clear();
    txtLOTwo->clear();
    txtModbusDataFrame->clear();
}

void frmTest::cmbModBus_Click() {
    ErrorTrap(QStringLiteral("ErrModBusClickHandler"), [&] {
        rtbModBus->clear();
        // With no function chosen, the help box stays empty and the fields keep their contents.
        if (cmbModBus->currentIndex() < 0) return;
        // The code is the item's first two characters; for example, "06-Preset Single Register
        // (06)" gives "06". It drives the captions, the default values and the help.
        const QString code = cmbModBus->currentText().left(2);
        ClearModALL();
        struct Captions {
            const char* code;
            const char* one;
            const char* two;
        };
        static const Captions captions[] = {{"01", "Address of 1st Bit", "Number of Bits"},
                                            {"03", "Address of 1st Word", "Number of Word"},
                                            {"05", "Address of Bit ", "State To Write"},
                                            {"06", "Address of Word ", "Value To Write"},
                                            {"08", "Diagnostic Code ", "Value"},
                                            {"10", "1st Word Address", "Number Of Words"}};
        // Each code appears once in the table, so at most one caption pair is set. A code with no
        // entry leaves the captions as they were.
        for (const Captions& c : captions) {
            if (code != QLatin1String(c.code)) continue;
            lblOne->setText(QString::fromLatin1(c.one));
            lblTwo->setText(QString::fromLatin1(c.two));
        }
        // Function 05 fills part two with FF 00, and 08 fills part one with 00 00; the user types
        // the remaining fields.
        if (code == QLatin1String("05")) {
            txtHITwo->setText(QStringLiteral("FF"));
            txtLOTwo->setText(QStringLiteral("00"));
        } else if (code == QLatin1String("08")) {
            txtHIOne->setText(QStringLiteral("00"));
            txtLOOne->setText(QStringLiteral("00"));
        } else if (code == QLatin1String("10")) {
            // The answer has no field to go to.
            InputBox(QStringLiteral("Enter The First Value To Write(In Hex).."),
                     QStringLiteral("First Value"));
        }
        rtbModBus->setPlainText(FunctionHelp(code));
    });
}

void frmTest::cmbTarkelASCII_Click() {
    ErrorTrap(QStringLiteral("ErrTarkelASCIIClickHandler"), [&] {
        rtbTarkelASCII->clear();
        if (cmbTarkelASCII->currentIndex() < 0) return;
        // Index 0 is type 1, so the fifth item gets TypeHelp's default text.
        rtbTarkelASCII->setPlainText(TypeHelp(cmbTarkelASCII->currentIndex() + 1));
    });
}

void frmTest::AppendTo(QTextEdit* box, const QString& text) {
    // Once the form is closed, the boxes are no longer written. A cursor placed at the document's
    // end adds the text after the existing content, whatever the box's own caret position.
    if (m_closed) return;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void frmTest::SetSerialButtons(bool enabled) {
    // These are the buttons whose handlers go through Serial. cmdCRC does not touch the line, so
    // it stays enabled.
    for (QPushButton* b : {cmdAutoDetect, cmdModBusFrame, cmdModBusSend, Command1, cmdDOS})
        b->setEnabled(enabled);
}

// Returns false when the press was passed over. It returns true when the body ran, whether or not
// the body raised an error, which is handled by ErrorTrap under the given label.
bool frmTest::Serial(const QString& label, const std::function<void()>& body) {
    // A press while another transfer holds the device is passed over, as one while this form's
    // own operation runs.
    if (m_busy || m_closed || TransferRunning()) return false;
    // m_busy is set before the body runs, so a second press during the body's waits is refused by
    // the test above.
    m_busy = true;
    SetSerialButtons(false);
    {
        // The inner block ends the transfer before the buttons are enabled again, so no button is
        // enabled while the device is still held.
        DeviceTransfer transfer; // the operation holds the device from its first frame to its last
        ErrorTrap(label, body);
    }
    m_busy = false;
    // If closeEvent ran during the body, it left deletion to this point because m_busy was set.
    // The buttons are not touched again.
    if (m_closed) {
        // Closed while the operation ran: released now that it has returned.
        deleteLater();
        return true;
    }
    SetSerialButtons(true);
    return true;
}

void frmTest::cmdModBusFrame_Click() {
    Serial(QStringLiteral("ErrModBusFrameClickHandler"), [&] {
        // CRC16Setup is called before the first CRC of this operation, as in each CRC user in this
        // form.
        CRC16Setup();
        const QString slave = cmbModBusSlave->currentText().trimmed();
        const QString fields[] = {txtHIOne->text().trimmed(), txtLOOne->text().trimmed(),
                                  txtHITwo->text().trimmed(), txtLOTwo->text().trimmed()};
        QString message;
        // The slave must have one or two characters, and each of the four fields exactly two. Each
        // failing check adds its own line to the message.
        if (slave.isEmpty() || slave.size() > 2)
            message = QStringLiteral("Please Check The Following\r\n\r\n-->Check for Slave Address\r\n");
        static const char* const checks[] = {
            "-->Check for HI Value In Part One", "-->Check for LO Value In Part One",
            "-->Check for HI Value In Part Two", "-->Check for LO Value In Part Two"};
        for (int i = 0; i < 4; ++i)
            if (fields[i].size() != 2) message += QString::fromLatin1(checks[i]) + QStringLiteral("\r\n");
        // Any failing check makes the message far longer than six characters, so this test means
        // "something failed". For example, an empty LO field in part two alone gives just its one
        // line.
        if (message.size() >= 6) {
            MsgBox(message, vbOKOnly);
            return;
        }

        // Slave, function and the four fields become six bytes in that order. Each must be one or
        // two hex digits, or HexByte throws a type mismatch, which ends the operation before
        // anything is sent.
        const QString function = cmbModBus->currentText().left(2);
        const QStringList typed{slave, function, fields[0], fields[1], fields[2], fields[3]};
        QByteArray frame;
        for (const QString& field : typed) frame.append(char(HexByte(field)));
        // With the two CRC bytes the frame has eight bytes, so indexes 6 and 7 below are the CRC.
        frame = WithCrc(frame);
        m_frame = frame;

        // The Modbus line settings are selected before the port is opened; the frame is then sent
        // and the reply read after a 100 ms wait.
        Select(kModbusLine);
        Open();
        SendBytes(frame);
        Delay(100);
        // If the form was closed during the wait, the operation stops here, before the closed
        // form's boxes are written.
        if (m_closed) return;

        // The shown frame repeats the fields as typed, so a slave typed as "1" stays "1", while
        // the two CRC bytes always show two digits.
        const QString text = (typed + QStringList{HexPair(uint8_t(frame[6])), HexPair(uint8_t(frame[7]))})
                                 .join(QLatin1Char(','));
        txtModbusDataFrame->setText(text);
        AppendTo(rtbModbusCommunication, QStringLiteral("Sent: ") + text + QLatin1Char('\n'));
        const QByteArray reply = ReceivedBytes();
        AppendTo(rtbModbusCommunication,
                 QStringLiteral("Received: %1: ").arg(reply.size()) + ReplyCodes(reply) + QLatin1Char('\n'));
        // The received data is cleared after it is shown, so the next operation starts with an
        // empty buffer.
        ClearReceived();
    });
}

void frmTest::cmdModBusSend_Click() {
    Serial(QStringLiteral("ErrModBusSendClickHandler"), [&] {
        // This test uses port 1 and a fixed eight-byte frame. SelectPort leaves the number alone
        // when it is already 1.
        SelectPort(1);
        Select(kModbusLine);
        Open();
        m_frame = QByteArray::fromHex("010800000000E00B");
        SendBytes(m_frame);
        Delay(200);
        const QByteArray reply = ReceivedBytes();
        // The reply is shown as its byte count followed by the hex codes; for example, bytes 01 08
        // 00 show as "3: 1,8,0,".
        MsgBox(QStringLiteral("%1: ").arg(reply.size()) + ReplyCodes(reply) + QStringLiteral("\r\n"),
               vbOKOnly);
        ClearReceived();
    });
}

void frmTest::cmdCRC_Click() {
    // Works on a fixed six-byte frame without touching the line, so it does not go through Serial.
    // The frame with its CRC is kept in m_frame.
    ErrorTrap(QStringLiteral("ErrCRCClickHandler"), [&] {
        CRC16Setup();
        const QByteArray fixed = QByteArray::fromHex("01060008012C");
        m_frame = WithCrc(fixed);
        // The box shows the raw 16-bit CRC in hex with no padding, high digits first, while
        // WithCrc appends the low byte first.
        MsgBox(QString::number(CRCgen(fixed), 16).toUpper(), vbOKOnly);
    });
}

void frmTest::Command1_Click() {
    Serial(QStringLiteral("ErrCommand1ClickHandler"), [] { SendTestCommand(); });
}

void frmTest::cmdAutoDetect_Click() {
    Serial(QStringLiteral("ErrAutoDetectClickHandler"), [&] {
        CRC16Setup();
        const auto setLabel = [&](const QString& text) {
            if (!m_closed) lblAutoDetect->setText(text);
        };
        // The character-protocol probe at the line selected and opened: true when the device at
        // address a answers (the detection then ends).
        const auto asciiProbe = [&](int a, const QString& settings) {
            const QByteArray address = QByteArray::number(a);
            setLabel(
                QStringLiteral("Checking With TarkelASCII: Address :%1 Settings: %2").arg(a).arg(settings));
            SendBytes("R" + address + "??*");
            Delay(100);
            if (ReceivedBytes() != "R" + address + "?A*") return false;
            setLabel(LanguageText("RR20") + QStringLiteral("%1 Settings: %2").arg(a).arg(settings));
            ClearReceived();
            return true;
        };
        // Tries Modbus addresses 1 to 255, and for each one the 21 line settings of
        // DetectionEntry. At i = 2, for addresses up to 99, the character probe runs first on the
        // fixed character line. Each try waits 100 ms, so a search with no answer spends about ten
        // minutes in waits.
        for (int a = 1; a <= 255; ++a) {
            for (int i = 1; i <= 21; ++i) {
                // m_closed is tested before each try, so closing the form ends the search within
                // one wait.
                if (m_closed) return;
                if (i == 2 && a <= 99) {
                    Select(kAsciiLine);
                    Open();
                    if (asciiProbe(a, kAsciiLine)) return;
                    if (m_closed) return;
                }
                Select(DetectionEntry(i));
                setLabel(QStringLiteral("Checking With ModBus: Address :%1 Settings: %2")
                             .arg(QString::number(a, 16).toUpper(), DetectionEntry(i)));
                // The request is the address byte, a fixed five-byte body and its CRC. The
                // expected reply is the address, a fixed two-byte body and the request's own CRC
                // bytes, compared byte for byte with everything received.
                const QByteArray request =
                    WithCrc(QByteArray(1, char(a)) + QByteArray::fromHex("0800000001"));
                Open();
                SendBytes(request);
                Delay(100);
                const QByteArray expected =
                    QByteArray(1, char(a)) + QByteArray::fromHex("0801") + request.right(2);
                if (ReceivedBytes() == expected) {
                    MsgBox(QStringLiteral("OK...Finished"), vbOKOnly);
                    return;
                }
                // A non-matching reply is cleared before the next try. A Modbus match ends with a
                // message box, while a character match only updates the label.
                ClearReceived();
            }
        }
        // After the Modbus search, addresses 1 to 99 are probed with the character protocol at the
        // four remaining settings, entries 22 to 25.
        for (int a = 1; a <= 99; ++a) {
            for (int i = 22; i <= 25; ++i) {
                if (m_closed) return;
                Select(DetectionEntry(i));
                Open();
                if (asciiProbe(a, DetectionEntry(i))) return;
            }
        }
    });
}

void frmTest::cmdDOS_Click() {
    // Sends a fixed script of character-protocol messages on the fixed character line, logging the
    // heading, the sent text and the reply for each. Received data is cleared before each send, so
    // each logged reply belongs to its own message.
    Serial(QStringLiteral("ErrDOSClickHandler"), [&] {
        Select(kAsciiLine);
        Open();
        const QString type2 = QStringLiteral("\nTesting Message of Type 2\n");
        const struct {
            QString heading;
            const char* message;
        } steps[] = {
            {QStringLiteral("Testing Message of Type 1\n"), "R01??*"},
            {type2, "R01]?*"},
            {type2, "R01M?*"},
            {type2, "R01M-*"},
            {type2, "R01]?*"},
            {type2, "L01]?*"},
            {QStringLiteral("\nTesting Message of Type 3\n"), "L01M#10005*"},
            {QStringLiteral("Testing Message of Type 4\n"), "R01MI*"},
            {QStringLiteral("Testing Message of Type 5\n"), "R01\\M01*"},
            {QStringLiteral("Testing Message of Type 3(Changing to ModBus)\n"), "R01b#7881*"},
        };
        for (const auto& step : steps) {
            // If the form was closed during a wait, the script stops before the next step.
            if (m_closed) return;
            const QString message = QString::fromLatin1(step.message);
            AppendTo(rtbTarkelASCIICommunication, step.heading);
            AppendTo(rtbTarkelASCIICommunication, QStringLiteral("Sent :") + message + QLatin1Char('\n'));
            ClearReceived();
            SendBytes(step.message);
            Delay(100);
            AppendTo(rtbTarkelASCIICommunication,
                     QStringLiteral("Recived :") + QString::fromLatin1(ReceivedBytes()) + QLatin1Char('\n'));
        }
    });
}

// Runs outside Serial, so the device question is left to the caller. Returns whatever arrived
// within 100 ms after clearing and sending, or an empty array when a step before the read raises
// an error.
QByteArray frmTest::ReturnTarkel() {
    QByteArray reply;
    ErrorTrap(QStringLiteral("ErrReturnTarkel"), [&] {
        Select(kAsciiLine);
        Open();
        ClearReceived();
        SendBytes("R1??*");
        Delay(100);
        reply = ReceivedBytes();
    });
    return reply;
}

void frmTest::TempCheckASCII() {
    ErrorTrap(QStringLiteral("ErrTempCheckASCII"), [&] {
        Open();
        Select(kAsciiLine);
        SendBytes("L01??*");
        Delay(100);
        // Shows whatever arrived within 100 ms of the message, then clears it.
        MsgBox(QString::fromLatin1(ReceivedBytes()), vbOKOnly);
        ClearReceived();
    });
}

void frmTest::closeEvent(QCloseEvent* event) {
    // The close is always accepted; any close event after the first does nothing more.
    event->accept();
    if (m_closed) return;
    m_closed = true;
    hide();
    // The next Test Strings makes a new form; this one goes now, or once the serial operation
    // under way has returned.
    if (IsLoaded() && Instance() == this) Forget();
    // While an operation runs, deletion waits for Serial, which calls deleteLater once the body
    // returns; deleting now would destroy widgets the body still uses.
    if (!m_busy) deleteLater();
}
