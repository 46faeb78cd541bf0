// The watch grid's update (the expert view's Device Status View), pressed as a user presses it, run
// as it is on a simulated line with a virtual clock through a seeded sample of the device model's
// behaviours, every value of each of its axes at least once. Each point presses Update twice, the
// second some seconds of the line's time after the first, and holds each update to what must hold
// whatever the device does, checked against the device's own log and the frames on the line:
//   W1 every value a watched row shows is one its register held at some moment during the update;
//   W2 the label's count of rows not read is the number of rows that got no value, and each such
//      row has a log line whose cause is true to what the device did: a reply of no valid form only
//      where the device spoilt one (a bad CRC, cut short) in that update, an exception only where it
//      sent one, the adapter's echo only where the adapter echoes, never a device gone, a busy line,
//      a port that did not open or the failure path; on a device that did nothing amiss every row
//      is read;
//   W3 nothing is read that the driver's list does not hold (the loop-back allowed).
// PARVANE_WATCH_SIMULATION_POINTS sets the number of points, PARVANE_WATCH_SIMULATION_SEED runs one
// point alone, PARVANE_WATCH_SIMULATION_LOG prints each update's label and log. A failing point prints
// its seed and every frame with its virtual time.

#include "WatchRows.h"
#include "comms/modsendModBusStringn.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/DeviceModel.h"
#include "support/DeviceModelNames.h"
#include "support/LanguageTable.h"
#include "support/ModelledTransfers.h"
#include "support/SimulatedLineAtNode.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace {

using namespace DeviceModelNames;

using Clock = std::chrono::steady_clock;
using Model = DeviceModel;
using Ms = std::chrono::milliseconds;

constexpr int kCount = ModelledTransfers::kParameters;
constexpr int kPoints = 500;
// What each recipe item holds before an update, and so what a row not read shows: no register of
// a model ever holds it.
constexpr int kMarker = 7;

struct Point {
    Model::Behaviour Axes;
    int GapMs = 0;               // from the end of the first update to the second
    bool FaultsInSecond = false; // the faults befall the second update only, the first clean
    uint64_t Seed = 0;
};

// The device model's axes (each field of its behaviour), then the two of the points'.
const std::vector<Axis>& Axes() {
    static const std::vector<Axis> axes = [] {
        std::vector<Axis> all = ModelAxes();
        all.insert(all.end(), {
                                  {"two in a row", {"no", "yes"}},
                                  {"again 12 s later", {"no", "yes"}},
                                  {"late answer", List(kLate)},
                                  {"behind at", List(kAt)},
                                  {"behind by", {"1", "2", "3", "4", "5"}},
                                  {"catches up", {"never", "after 3"}},
                                  {"bad CRC at", List(kAt)},
                                  {"cut short at", List(kAt)},
                                  {"adapter", {"quiet", "echoes"}},
                                  {"second update after", {"0 s", "2 s", "5 s", "7 s", "10 s"}},
                                  {"faults in", {"either update", "the second update"}},
                              });
        return all;
    }();
    return axes;
}

using Choice = std::vector<int>; // a value index per axis

// The choice of a seed. A loop-back that fails ends an update before its first row, an echoing
// adapter at its first request, and a device behind or spoiling a reply leaves little to read: each
// stands in a part of the sample only. The first seeds, one for each value of the largest axis, take
// every value of each axis in turn.
Choice ChoiceOf(uint64_t seed) {
    std::mt19937_64 random(seed);
    const std::vector<Axis>& axes = Axes();
    Choice c;
    for (const Axis& a : axes) c.push_back(int(random() % a.Values.size()));
    const auto rarely = [&](size_t axis, int in) {
        if (random() % uint64_t(in) != 0) c[axis] = 0;
    };
    static const int echoed[] = {0, 3, 4, 6}; // the loop-backs echoed, in time or late, or by a gateway
    if (random() % 2 == 0) c[2] = echoed[random() % 4];
    rarely(10, 2); // behind at
    rarely(13, 2); // bad CRC at
    rarely(14, 2); // cut short at
    rarely(15, 5); // adapter
    size_t largest = 0;
    for (const Axis& a : axes) largest = std::max(largest, a.Values.size());
    if (seed >= 1 && seed <= largest)
        for (size_t i = 0; i < axes.size(); ++i) c[i] = int((seed - 1) % axes[i].Values.size());
    return c;
}

Point PointOf(const Choice& c, uint64_t seed) {
    Point p;
    p.Seed = seed;
    Model::Behaviour& b = p.Axes;
    b.ReplyMs = kReplyMs[size_t(c[0])];
    b.SeveralReads = Model::Several(c[1]);
    b.LoopBacks = Model::LoopBack(c[2]);
    b.Gateway = Model::GatewayOwn(c[3]);
    b.Registers = Model::Map(c[4]);
    b.Held = Model::Values(c[5]);
    b.MissAt = Model::At(c[6]);
    b.MissTwoInARow = c[7] == 1;
    b.SecondMissLater = c[8] == 1;
    b.LateMs = LateMs(c[9], b.ReplyMs);
    b.BehindAt = Model::At(c[10]);
    b.BehindBy = 1 + c[11];
    b.CatchUpAfter = c[12] == 0 ? -1 : 3;
    b.BadCrcAt = Model::At(c[13]);
    b.CutShortAt = Model::At(c[14]);
    b.AdapterEcho = c[15] == 1;
    static const int gaps[] = {0, 2000, 5000, 7000, 10000};
    p.GapMs = gaps[c[16]];
    p.FaultsInSecond = c[17] == 1;
    return p;
}

QString Describe(const Choice& c) {
    QStringList parts;
    for (size_t i = 0; i < c.size(); ++i)
        parts << QStringLiteral("%1: %2").arg(QLatin1String(Axes()[i].Name),
                                              QLatin1String(Axes()[i].Values[size_t(c[i])]));
    return parts.join(QStringLiteral(", "));
}

// A device that does nothing amiss in a watch update: it answers every request of one register in
// its time and echoes the loop-back, and no fault can befall it (a write never goes out).
bool DoesNothingAmiss(const Model::Behaviour& b) {
    const auto never = [](Model::At at) { return at == Model::At::Nowhere || at == Model::At::Write; };
    return never(b.MissAt) && never(b.BehindAt) && never(b.BadCrcAt) && never(b.CutShortAt) &&
           !b.AdapterEcho &&
           (b.LoopBacks == Model::LoopBack::Echoes || b.LoopBacks == Model::LoopBack::Gateway);
}

QString T(const char* key) {
    return G.LanguageTexts.Item(QLatin1String(key));
}

// Every outcome of an exchange, by its words in the log.
std::map<QString, ModbusStatus> StatusesByText() {
    std::map<QString, ModbusStatus> statuses;
    for (int s = int(ModbusStatus::Good); s <= int(ModbusStatus::Failed); ++s)
        statuses[ModbusStatusText(ModbusStatus(s))] = ModbusStatus(s);
    return statuses;
}

class WatchGridSimulation : public ModelledTransfers {
protected:
    void SetUp() override {
        ModelledTransfers::SetUp();
        // The program's own texts in English, in place of the keys the transfers' fixture shows.
        G.LanguageTexts = {};
        UseLanguage(QStringLiteral("English"));
        G.ProtocolName = T("COMM11");
        statuses = StatusesByText();
        main = frmMain::Instance();
        main->show();
        main->SSTabMain->SetTab(frmMain::PageExpert);
        main->SSTabExpertView->SetTab(1);
        update = main->findChild<QPushButton*>(QStringLiteral("cmdUpdate"));
        label = main->findChild<QLabel*>(QStringLiteral("lblCurrentStatus"));
        grid = main->findChild<CellGrid*>(QStringLiteral("flxDeviceStatus"));
        clear = main->findChild<QAction*>(QStringLiteral("mnuClear"));
        ASSERT_TRUE(update && label && grid && clear);
    }
    void TearDown() override {
        frmMain::Release();
        QCoreApplication::processEvents();
        ModelledTransfers::TearDown();
    }

    // Runs one point; empty when every invariant held, else what broke.
    QStringList Run(const Point& p, QString* transcript, Clock::duration* lasted);
    // What one update broke.
    QStringList Check(const char* which, const Point& p, const DeviceModel& device, const SimulatedLine& line,
                      Clock::time_point from, Clock::time_point to);

    const PseudoTerminalNode& node = RunLongPseudoTerminalNode();
    DialogResponder responder;
    frmMain* main = nullptr;
    QPushButton* update = nullptr;
    QLabel* label = nullptr;
    CellGrid* grid = nullptr;
    QAction* clear = nullptr;
    std::map<QString, ModbusStatus> statuses; // by their words in the log
    std::map<QString, int> notReadCauses;     // rows not read in all updates, by the log's cause
    std::map<QString, int> labels;            // the kinds of label the updates ended with
};

QStringList WatchGridSimulation::Run(const Point& p, QString* transcript, Clock::duration* lasted) {
    QStringList broken;
    Model device(p.Axes, kCount);
    if (p.FaultsInSecond) device.SetFaultsArmed(false);
    SimulatedLineAtNode line(device, node, NextSimulatedStart());
    line.Install();
    Begin(node.Path(), device);
    for (int n = 0; n < 2; ++n) {
        if (n == 1) {
            line.Sleep(Ms(p.GapMs));
            device.SetFaultsArmed(true);
        }
        // Each recipe item holds the marker, and the rows are added afresh as a double-click adds
        // them (after the popup's Clear Grid): a row that shows anything else got it in this update.
        for (clsRecipe* item : m_items) {
            item->Value = kMarker;
            item->ScreenText = QString::number(kMarker);
        }
        clear->trigger();
        for (const clsRecipe* item : m_items) AddWatchRow(grid, *item);
        DiagnosticsLog()->clear();
        responder.Clear();
        const Clock::time_point from = line.Now();
        QTest::mouseClick(update, Qt::LeftButton);
        if (std::getenv("PARVANE_WATCH_SIMULATION_LOG"))
            std::cout << "update " << n + 1 << " from "
                      << std::chrono::duration_cast<Ms>(from - line.Start()).count() << " ms to "
                      << std::chrono::duration_cast<Ms>(line.Now() - line.Start()).count()
                      << " ms, the label \"" << label->text().toStdString() << "\"\n"
                      << DiagnosticsLog()->toPlainText().toStdString() << "\n";
        broken << Check(n == 0 ? "the first update" : "the second update", p, device, line, from, line.Now());
    }
    // W3: nothing off the driver's list.
    const std::set<uint16_t> onList(device.Listed().begin(), device.Listed().end());
    for (const SimulatedLine::Frame& f : line.Frames()) {
        if (!f.ToDevice || f.Bytes.size() != 8 || uint8_t(f.Bytes[1]) == 8) continue;
        const uint8_t function = uint8_t(f.Bytes[1]);
        const uint16_t address = uint16_t(uint8_t(f.Bytes[2]) << 8 | uint8_t(f.Bytes[3]));
        const uint16_t count = function == 3 ? uint16_t(uint8_t(f.Bytes[4]) << 8 | uint8_t(f.Bytes[5])) : 1;
        for (uint32_t a = address; a < uint32_t(address) + count; ++a)
            if (!onList.count(uint16_t(a))) {
                broken << QStringLiteral("W3 register %1 is not on the driver's list").arg(a);
                break;
            }
    }
    *transcript = line.Transcript();
    *lasted = line.Now() - line.Start();
    End();
    return broken;
}

QStringList WatchGridSimulation::Check(const char* which, const Point& p, const DeviceModel& device,
                                       const SimulatedLine& line, Clock::time_point from,
                                       Clock::time_point to) {
    QStringList broken;
    const auto fail = [&](const QString& what) {
        broken << QStringLiteral("%1: %2").arg(QLatin1String(which), what);
    };
    const std::vector<uint16_t>& listed = device.Listed();
    if (!responder.Records().empty())
        fail(QStringLiteral("a box showed: ") + responder.MsgBoxPrompts().join(" | "));

    // W1, and which rows got no value.
    std::vector<int> notRead;
    if (grid->Rows() != 2 + kCount) fail(QStringLiteral("the grid has %1 rows").arg(grid->Rows()));
    for (int i = 0; i < kCount && i + 2 < grid->Rows(); ++i) {
        const QString shown = grid->TextMatrix(i + 2, 2);
        if (shown == QString::number(kMarker)) {
            notRead.push_back(i);
            continue;
        }
        bool number = false;
        const int value = shown.toInt(&number);
        if (!number || value < -32768 || value > 65535 ||
            !device.Held(listed[size_t(i)], uint16_t(value), from, to))
            fail(QStringLiteral("W1 P%1 shows %2, which register %3 never held then")
                     .arg(i)
                     .arg(shown)
                     .arg(listed[size_t(i)]));
    }

    // What the device put on the line in the update: a spoilt reply, an exception.
    bool spoilt = false, exception = false;
    for (const SimulatedLine::Frame& f : line.Frames()) {
        if (f.ToDevice || f.At < from || f.At > to) continue;
        const QByteArray& b = f.Bytes;
        if (b.size() < 4 || Model::WithCrc(b.left(b.size() - 2)) != b)
            spoilt = true;
        else if (uint8_t(b[1]) & 0x80)
            exception = true;
    }
    const bool amiss = !DoesNothingAmiss(p.Axes);
    const auto untrue = [&](const QString& cause) {
        fail(QStringLiteral("W2 %1, which the device did not do (spoilt a reply: %2, sent an exception: %3)")
                 .arg(cause)
                 .arg(spoilt ? "yes" : "no")
                 .arg(exception ? "yes" : "no"));
    };

    // W2: the label.
    const QString text = label->text();
    const bool loopBackFailed = !DiagnosticsLog()->toPlainText().contains(T("MAIN3"));
    if (text.startsWith(T("MAIN2"))) {
        const QStringList around = T("PV450").split(QStringLiteral("%1"));
        const QRegularExpression count(QRegularExpression::escape(around.value(0)) +
                                       QStringLiteral("(\\d+)") +
                                       QRegularExpression::escape(around.value(1)) + QStringLiteral("$"));
        const QRegularExpressionMatch m = count.match(text);
        const int said = m.hasMatch() ? m.captured(1).toInt() : 0;
        ++labels[said > 0 ? QStringLiteral("ended, rows not read") : QStringLiteral("ended, every row read")];
        if (said != int(notRead.size()))
            fail(QStringLiteral("W2 the label says %1 rows not read, %2 got no value: \"%3\"")
                     .arg(said)
                     .arg(notRead.size())
                     .arg(text));
    } else if (text == T("MAIN1") || text == T("PV425") || text == T("PV426") || text == T("PV430") ||
               text == T("PV453")) {
        ++labels[text];
        if (notRead.empty())
            fail(QStringLiteral("W2 the label says \"%1\", and every row got a value").arg(text));
        if (text == T("MAIN1") && notRead.size() != size_t(kCount))
            fail(QStringLiteral("W2 the label says nothing was read, and %1 rows got a value")
                     .arg(kCount - int(notRead.size())));
        if ((text == T("PV425") && !p.Axes.AdapterEcho) || text == T("PV426") || text == T("PV430") ||
            (text == T("PV453") && !amiss))
            untrue(QStringLiteral("the label says \"%1\"").arg(text));
    } else {
        fail(QStringLiteral("W2 the label says \"%1\"").arg(text));
    }
    if (!amiss && !notRead.empty())
        fail(QStringLiteral("W2 %1 rows not read from a device that did nothing amiss").arg(notRead.size()));

    // W2: each row's cause in the log.
    std::map<int, QStringList> causes; // by row
    const QString notReadLine = T("PV346") + QLatin1Char(' ');
    for (QTextBlock b = DiagnosticsLog()->begin(); b.isValid(); b = b.next()) {
        const QString l = b.text();
        if (!l.startsWith(notReadLine) || !l.endsWith(QLatin1Char(')'))) continue;
        const qsizetype open = l.indexOf(QStringLiteral(" ("), notReadLine.size());
        if (open < 0) continue;
        const QString name = l.mid(notReadLine.size(), open - notReadLine.size());
        for (int i = 0; i < kCount; ++i)
            if (name == m_items[size_t(i)]->ParameterName) causes[i] << l.mid(open + 2, l.size() - open - 3);
    }
    if (loopBackFailed) {
        const QString log = DiagnosticsLog()->toPlainText();
        if (!log.contains(T("RR17")) && !log.contains(T("PV446")))
            fail(QStringLiteral("W2 the loop-back failed, and the log does not say so"));
        if (!causes.empty()) fail(QStringLiteral("W2 rows named not read after a failed loop-back"));
    }
    for (int i = 0; i < kCount; ++i) {
        const bool gotNone = std::find(notRead.begin(), notRead.end(), i) != notRead.end();
        const QStringList& said = causes[i];
        if (!gotNone && !said.isEmpty())
            fail(QStringLiteral("W2 P%1 got a value, and the log says it was not read (%2)")
                     .arg(i)
                     .arg(said.join(", ")));
        if (!gotNone || loopBackFailed) continue;
        if (said.size() != 1) {
            fail(
                QStringLiteral("W2 P%1 got no value, and the log says why %2 times").arg(i).arg(said.size()));
            continue;
        }
        ++notReadCauses[said.front()];
        const auto status = statuses.find(said.front());
        if (status == statuses.end()) {
            fail(
                QStringLiteral("W2 P%1 not read for a cause no exchange gives: %2").arg(i).arg(said.front()));
            continue;
        }
        const QString cause = QStringLiteral("P%1 not read (%2)").arg(i).arg(said.front());
        switch (status->second) {
        case ModbusStatus::BadReply:
            if (!spoilt) untrue(cause);
            break;
        case ModbusStatus::Exception:
            if (!exception) untrue(cause);
            break;
        case ModbusStatus::AdapterEchoes:
            if (!p.Axes.AdapterEcho) untrue(cause);
            break;
        case ModbusStatus::NoReply:
        case ModbusStatus::Unconfirmed:
        case ModbusStatus::AnswersBehind:
            if (!amiss) untrue(cause);
            break;
        default:
            untrue(cause);
            break;
        }
    }
    return broken;
}

} // namespace

TEST_F(WatchGridSimulation, EveryDeviceBehaviourKeepsTheInvariants) {
    const char* seedText = std::getenv("PARVANE_WATCH_SIMULATION_SEED");
    const char* pointsText = std::getenv("PARVANE_WATCH_SIMULATION_POINTS");
    std::vector<uint64_t> seeds;
    if (seedText) {
        seeds.push_back(std::strtoull(seedText, nullptr, 10));
    } else {
        const uint64_t points = pointsText ? std::strtoull(pointsText, nullptr, 10) : kPoints;
        for (uint64_t seed = 1; seed <= points; ++seed) seeds.push_back(seed);
    }
    std::vector<std::vector<int>> reached, failedAt;
    for (const Axis& a : Axes()) {
        reached.emplace_back(a.Values.size(), 0);
        failedAt.emplace_back(a.Values.size(), 0);
    }
    std::map<QString, int> kinds;
    int failed = 0;
    Clock::duration lineTime{};
    QElapsedTimer machineTime;
    machineTime.start();
    for (const uint64_t seed : seeds) {
        const Choice choice = ChoiceOf(seed);
        for (size_t i = 0; i < choice.size(); ++i) ++reached[i][size_t(choice[i])];
        QString transcript;
        Clock::duration lasted{};
        const QStringList broken = Run(PointOf(choice, seed), &transcript, &lasted);
        lineTime += lasted;
        if (broken.isEmpty()) continue;
        ++failed;
        for (size_t i = 0; i < choice.size(); ++i) ++failedAt[i][size_t(choice[i])];
        static const QRegularExpression invariant(QStringLiteral("\\bW\\d\\b"));
        for (const QString& b : broken) {
            const QRegularExpressionMatch m = invariant.match(b);
            ++kinds[m.hasMatch() ? m.captured(0) : b];
        }
        static const int shown = std::getenv("PARVANE_WATCH_SIMULATION_SHOW")
                                     ? std::atoi(std::getenv("PARVANE_WATCH_SIMULATION_SHOW"))
                                     : 5;
        if (failed <= shown)
            ADD_FAILURE() << "point PARVANE_WATCH_SIMULATION_SEED=" << seed << ": "
                          << Describe(choice).toStdString() << "\n  "
                          << broken.join(QStringLiteral("\n  ")).toStdString() << "\n"
                          << transcript.toStdString();
    }
    EXPECT_EQ(failed, 0);
    std::cout << "points run: " << seeds.size() << ", failed: " << failed << "; the line's time "
              << std::chrono::duration_cast<std::chrono::seconds>(lineTime).count() << " s in "
              << machineTime.elapsed() << " ms of the machine's\n";
    for (const auto& [kind, n] : kinds) std::cout << "  failed " << kind.toStdString() << ": " << n << "\n";
    for (const auto& [kind, n] : labels)
        std::cout << "  updates ended \"" << kind.toStdString() << "\": " << n << "\n";
    for (const auto& [cause, n] : notReadCauses)
        std::cout << "  rows not read (" << cause.toStdString() << "): " << n << "\n";
    for (size_t i = 0; i < reached.size(); ++i) {
        std::cout << Axes()[i].Name << ":";
        for (size_t v = 0; v < reached[i].size(); ++v) {
            std::cout << " " << Axes()[i].Values[v] << " " << reached[i][v];
            if (failedAt[i][v]) std::cout << " (" << failedAt[i][v] << " failed)";
            std::cout << ";";
            if (!seedText) {
                EXPECT_GT(reached[i][v], 0) << Axes()[i].Name << " " << Axes()[i].Values[v];
            }
        }
        std::cout << "\n";
    }
}
