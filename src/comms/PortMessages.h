#pragma once
// The boxes that tell the user why the port layer could not open a port or write a frame. The
// operations that use the layer show them, the layer itself shows nothing.

#include "comms/modTportio.h"

#include <QList>
#include <QString>

// Shows why the port did not open, where the user is told: a port the user has no rights to
// (named with the dialout group, once a run for each port: automatic detection opens the
// port hundreds of times), time-outs or settings that could not be applied. A port that does
// not exist or is held elsewhere is not told, nor an open that succeeded; but where the device
// the transfer had opened is gone, the log says so (TellTransferRefusal).
void ShowPortOpenFailure(const PortOpenResult& result);

// Says once in a transfer, in a red line of the diagnostics log, why the rest of it fails: the
// device went away ("PV421"), the adapter sends back what the program sends ("PV422"), or another
// device or noise keeps the line from falling silent before a frame ("PV427"). A port refused for
// the rest of a transfer (PortOpenStatus::Refused) is told so by ShowPortOpenFailure.
void TellTransferRefusal(TransferRefusal why);

// The cause of the latest transfer's failure, for the window or box that reports that failure, in
// the user's language: the adapter sends back what the program sends ("PV423"), the device went
// away ("PV424"), or another device or noise sends on the line ("PV429"); empty when that transfer
// refused no device. While a transfer runs it is that
// transfer's; once it has ended, still its own until the next begins (see LatestTransferRefusal).
// Every report of a failed transfer goes through this, so the user is never left to guess at the
// cable or the device when the program knows better.
// Brief: the cause in a few words ("PV425", "PV426", "PV430"), for a place of two short lines.
enum class CauseWording { Full, Brief };
QString TransferFailureCause(CauseWording wording = CauseWording::Full);

// A report of a failed transfer (text, the window's own words) with its cause, when one is known, as
// a paragraph of its own after it.
QString WithTransferFailureCause(const QString& text);

// After a loop-back test that did not echo, inside its transfer: whether its request never went
// out because the transfer refuses the line: it never fell silent before the request, or the
// transfer had refused the device before the test began (refusedBefore, what
// LatestTransferRefusal() said then). The report then says that nothing was sent and why ("PV445",
// "PV446", with the cause), and names no loop-back test, which did not run.
bool LoopBackNeverWentOut(TransferRefusal refusedBefore = TransferRefusal::None);

// Status panel 2 after an operation whose writes the device did not all confirm: the cause in brief
// ("PV425", "PV426" or "PV430"), which the panel's short line holds, when the transfer refused its
// device or line; else "SBAR14".
QString UnconfirmedStatusText();

// The end of a transfer (the outermost DeviceTransfer): status panel 2 says how it ended. A
// transfer that refused its device or line leaves the cause in brief;
// one whose last exchange got no good reply, so that the panel still says the exchange is under way
// ("SBAR1", ": ", "SBAR2"), leaves "SBAR32". Any other panel text stays. Never throws.
void ShowTransferEndStatus();

// Shows why a frame was not written: nothing to send (the language text "COMM16") or a frame
// text too long; a line that never fell silent before it is told in the log (TellTransferRefusal).
// A text that is no hex text, and a write with no port open, are not told.
void ShowPortWriteFailure(const PortWriteResult& result);

// Tells the user which ports may not be opened for want of rights and how to get them (join
// the dialout group), in the user's language: one box for the ports not told before in this
// run, none when every one of them was told already. port is the n of COMn, path the device.
struct PortWithoutRights {
    int Port = 0;
    QString Path;
};
void TellPortsWithoutRights(const QList<PortWithoutRights>& ports);

// The text of that box for these ports, whether told before or not ("PV330", the ports, a line
// break, "PV331"); they count as told from then on.
QString NoRightsText(const QList<PortWithoutRights>& ports);

// Forgets the ports told for want of rights (tests).
void ForgetToldPorts();
