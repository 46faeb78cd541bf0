/*
 * Provides the helpers and the fixture that the communication tests share. It adds the language
 * texts the engine looks up and reads the diagnostics log back as text-and-colour lines with their
 * stamps masked. It builds the log lines one good exchange is expected to leave, and Modbus
 * request frames with their CRC. The CommsLine constructor sets a counting end-of-program handler,
 * adds the texts, links the device to COM1, sets the port control to COM1 and clears the received
 * bytes, status panels and log. The destructor closes the port and puts the previous end handler
 * back.
 */
#include "support/CommsLine.h"

#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "platform/CommControl.h"
#include "platform/Display.h"
#include "platform/EndProgram.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <ostream>

void AddCommsTexts() {
    static const char* const texts[][2] = {
        {"HEAD1", "Port Window"},
        {"HEAD10", "Message Tool"},
        {"SBAR1", "Comms"},
        {"SBAR2", "Busy"},
        {"SBAR3", "OK"},
        {"RR15", "Check the cable"},
        {"RR16", "Modbus Error"},
        {"COMM16", "Nothing to send"},
        {"COMM19", "Cannot open"},
        {"COMM21", "Port open"},
        {"COMM22", "Port closed"},
        {"COMM11", "Modbus RTU"},
        {"COMM12", "Tarkel ASCII"},
        {"RR17", "No loop-back"},
        {"RR18", "Reading"},
        {"PV330", "No rights to"},
        {"PV331", "Join the dialout group"},
    };
    // A pair is added only if KeyInTextTable accepts its key and the table lacks it. A text set
    // earlier is therefore kept, and a second fixture adds no duplicate. Add takes the text first
    // and the key second.
    for (const auto& t : texts)
        if (KeyInTextTable(QString::fromLatin1(t[0])) && !G.LanguageTexts.Contains(QString::fromLatin1(t[0])))
            G.LanguageTexts.Add(QString::fromLatin1(t[1]), QString::fromLatin1(t[0]));
    // The log lines of a transfer, as the English table words them.
    AddTableTexts({"PV335", "PV336", "PV337", "PV338", "PV339", "PV340", "PV341", "PV342", "PV343", "PV344",
                   "PV345", "PV346", "PV347"});
    // Why a transfer refused its device (the log's line, a window's cause), as the keys.
    AddKeyTexts({"PV421", "PV422", "PV423", "PV424", "PV425", "PV426", "PV451", "PV452", "PV453"});
    // A request that never went out, and why.
    AddTableTexts({"PV441", "PV442", "PV443", "PV454", "PV455"});
}

std::vector<LogLine> LogLines() {
    // A time stamp in the log's format: the digits of the current one, whatever they are.
    QString pattern = QRegularExpression::escape(LogTime());
    // Each run of digits in the current stamp becomes a class of one or two digits, so "5" and
    // "12" both match and a stamp written at another moment still masks.
    pattern.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("[0-9]{1,2}"));
    const QRegularExpression stamp(QLatin1Char('^') + pattern);
    QString datePattern = QRegularExpression::escape(LogDateTime());
    datePattern.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("[0-9]{1,4}"));
    // The date's digit runs may have up to four digits so that a year fits; this pattern is
    // anchored at the line's end.
    const QRegularExpression dateStamp(datePattern + QLatin1Char('$'));
    const QRegularExpression closingStamp(pattern + QLatin1Char('$'));
    std::vector<LogLine> lines;
    for (QTextBlock b = DiagnosticsLog()->begin(); b.isValid(); b = b.next()) {
        LogLine line;
        line.Text = b.text();
        // The leading time is masked first. The closing date-time is tried before the closing
        // time, so a line ending in a date and time becomes a single <date-time>.
        line.Text.replace(stamp, QStringLiteral("<time>"));
        line.Text.replace(dateStamp, QStringLiteral("<date-time>"));
        line.Text.replace(closingStamp, QStringLiteral("<time>"));
        // Every non-empty fragment overwrites Colour, so the line keeps its last fragment's
        // foreground, converted by ToBgr. An empty block keeps 0xFFFFFFFF.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().length() > 0)
                line.Colour = ToBgr(it.fragment().charFormat().foreground().color());
        lines.push_back(line);
    }
    return lines;
}

std::vector<LogLine> RedLines() {
    std::vector<LogLine> red;
    for (const LogLine& l : LogLines())
        if (l.Colour == LogColour::Red) red.push_back(l);
    return red;
}

// gtest calls this to print a LogLine in failure messages. The std::dec at the end stops later
// output from staying in hex.
void PrintTo(const LogLine& line, std::ostream* os) {
    *os << '"' << line.Text.toStdString() << "\" colour 0x" << std::hex << line.Colour << std::dec;
}

LogLine Blue(const char* text) {
    return {QString::fromUtf8(text), LogColour::Blue};
}

std::vector<LogLine> Lines(std::initializer_list<std::vector<LogLine>> groups) {
    std::vector<LogLine> lines;
    for (const auto& g : groups) lines.insert(lines.end(), g.begin(), g.end());
    return lines;
}

// The spacing in these strings must match what the engine writes character for character. The
// reply gets its CRC appended here, so callers pass the reply without one.
std::vector<LogLine> Exchange(const QByteArray& request, const QByteArray& replyWithoutCrc) {
    return {{QStringLiteral("<time>     Sent:             ") + FramePieces(request), LogColour::Black},
            {QStringLiteral("<time>     Received:      ") + FramePieces(WithCrc(replyWithoutCrc)),
             LogColour::Blue},
            {QStringLiteral("              _______________             "), LogColour::Blue}};
}

// Address and value go high byte first. For example, slave 1, function 6, address 0x0102 and value
// 0x0304 give 01 06 01 02 03 04, followed by the CRC.
QByteArray Request(uint8_t slave, uint8_t function, uint16_t address, uint16_t value) {
    const char b[] = {char(slave),          char(function),   char(address >> 8),
                      char(address & 0xFF), char(value >> 8), char(value & 0xFF)};
    return WithCrc(QByteArray(b, 6));
}

QByteArray WithCrc(const QByteArray& bytes) {
    const uint16_t crc = TestDevice::Crc16(bytes);
    // The CRC is appended low byte first.
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}

QString FramePieces(const QByteArray& bytes) {
    QStringList p;
    // The uint8_t cast keeps a byte of 0x80 or more from formatting as a negative number. Bytes
    // 0x0A and 0x03 give "0A,03".
    for (const char c : bytes) p << QStringLiteral("%1").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
    return p.join(QLatin1Char(','));
}

CommsLine::CommsLine() {
    // The handler that was replaced is kept so the destructor can restore it. Until then, every
    // program end only increments programEnds.
    m_previousEnd = SetEndProgramHandler([this] { ++programEnds; });
    AddCommsTexts();
    G.CommBaudRate = 19200;
    G.DeviceAddress = 1;
    device.LinkAsPort(1);
    CommControl* c = Control();
    c->SetPortOpen(false);
    c->SetCommPort(1);
    c->SetSettings(QStringLiteral("19200,N,8,1"));
    ClearReceived();
    ResetStatusPanels();
    DiagnosticsLog()->clear();
}

CommsLine::~CommsLine() {
    Control()->SetPortOpen(false);
    SetEndProgramHandler(m_previousEnd);
}

CommControl* CommsLine::Control() {
    return PortOwner::Instance()->VantorComm;
}

// QFile::link does not overwrite an existing entry, so the old COMn link is removed before it is
// pointed at ports/noneN.
void CommsLine::NoPortAt(int n) {
    const QString link = app.File(QStringLiteral("ports/COM%1").arg(n));
    QFile::remove(link);
    QFile::link(app.File(QStringLiteral("ports/none%1").arg(n)), link);
}

void CommsLine::CharacterProtocolDevice(uint8_t address, int32_t baud) {
    using Protocol = TestDevice::Protocol;
    device.SetAddress(address);
    device.SetProtocol(Protocol::Ascii);
    device.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{baud, 'E', 7, 10});
    device.SetRequiredLine(Protocol::Modbus, TestDevice::RequiredLine{baud, 'N', 8, 10});
    G.DeviceAddress = address;
    G.CommBaudRate = baud;
    // The protocol name comes from the COMM12 text. That is "Tarkel ASCII" unless a text for
    // COMM12 was already in the table.
    G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM12"));
}
