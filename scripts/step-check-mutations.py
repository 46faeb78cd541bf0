#!/usr/bin/env python3
"""Puts each rule of the line's step check back wrong, one at a time, and runs the simulation of the
communication code (LineSimulation) against it: a rule the simulation does not see fail is one no
point of the simulation needs, or one the simulation cannot observe.

    scripts/step-check-mutations.py [--points N] [--only NAME]

Works in a scratch checkout of HEAD (a git worktree in a temporary folder) with a build folder of its
own, so the checkout in use is never touched. Prints one line a rule: its name, and how many points
failed with it (strict: the known-open points count too) against the count without it.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SC = "src/comms/StepCheck.cpp"
SCH = "src/comms/StepCheck.h"
TX = "src/comms/modsendModBusStringn.cpp"

# (name, file, the rule as written, the rule put back wrong)
MUTATIONS = [
    ("doubt when a mark wears off unanswered", SC,
     "if (owed.Mark > d.StepShownAt) d.Doubt = true;", "if (false) d.Doubt = true;"),
    ("an answer only a device behind gives refuses the transfer", SC,
     "    RefuseInTransfer(OpenPortDevice(), TransferRefusal::AnswersBehind);\n", ""),
    ("no repeat trusted after two requests without a reply in a row", SC,
     "    if (d.LongestNoReplyRun > 1 && othersRead) return false;\n", ""),
    ("no repeat trusted whose value another recent request's answer holds", SC,
     "(known->second.Value == *v || known->second.Moved)) return true;", "false) return true;"),
    ("the check of one item avoids the first reply's value", SC,
     "    if (firstValue) avoid.insert(*firstValue);\n", ""),
    ("the check of one item avoids the values owed", SC,
     "    std::set<uint16_t> avoid = OwedValues(d, function);", "    std::set<uint16_t> avoid;"),
    ("the check of one item skips items seen to move", SC,
     "!known.Value || known.Moved ||", "!known.Value ||"),
    ("the check of one item skips troubled items", SC,
     "known.Troubled || avoid.count(*known.Value)", "avoid.count(*known.Value)"),
    ("a read of several skips ranges that got an exception", SC,
     "        if (RangeFailed(d, function, uint16_t(start), count)) continue;\n", ""),
    ("a read of several has a byte count no owed request has", SC,
     "    const uint16_t count = NamingCount(d, function);", "    const uint16_t count = 2;"),
    ("a read of several reads only listed items", SC,
     "            if (!Listed(function, uint32_t(i))) usable = false;\n", ""),
    ("values owed include every item of an owed read of several", SC,
     "std::max<uint16_t>(s.Request.Value, 1) && a <= 0xFFFF; ++a) {\n            if (except",
     "uint16_t(1) && a <= 0xFFFF; ++a) {\n            if (except"),
    ("a request that drew bytes is no request without a reply", SC,
     " && !lastOwn->BytesCame", ""),
    ("a gateway's own exception names nothing", SC,
     "(decoded.ExceptionCode == 0x0A || decoded.ExceptionCode == 0x0B)", "false"),
    ("answers to other owed requests of the same shape keep a reply from naming its request", SC,
     "               SameShape(d, s.Request, own->Request, kind, decoded.ExceptionCode);", "               false;"),
    ("a slow device whose time is not known learns it from a check", SC,
     "    if (d.SlowestReply || SlowestOf(d) > 0) return {};", "    return {};"),
    ("no repeat check after two requests without a reply in a row", SC,
     "    if (Open().LongestNoReplyRun > 1 && !RepeatTrusted(Open(), asked, first)) return check;\n", ""),
    ("a repeat must give the first reply byte for byte", SC,
     "        if (!std::equal(answer.begin(), answer.end(), first.begin(), first.end())) return Verdict::NotShown;\n", ""),
    ("after a loop-back, a first reply holding an owed value shows a device behind", SC,
     "                v && OwedValues(d, asked.Function, asked.Address).count(*v))\n", "                false)\n"),
    ("after a loop-back, the same request twice stands as a repeat", SC,
     "            if (loopBackEchoed && !RepeatTrusted(d, asked, first)) return Verdict::NotShown;\n", ""),
    ("another value that an owed answer explains shows a device behind", SC,
     "        if (owed.count(*decoded.Result) ||", "        if (false ||"),
    ("a moved value after a loop-back shows no step", SC,
     "        if (again && !loopBackEchoed) StepShown(mark);", "        if (again) StepShown(mark);"),
    ("a read of several unanswered once is tried again", SC,
     "++d.SeveralSilent >= 2", "++d.SeveralSilent >= 1"),
    ("a loop-back unanswered once is tried again", SC,
     "++d.LoopBackSilent >= 2", "++d.LoopBackSilent >= 1"),
    ("a one-item answer to a read of several shows a device behind only against a known first item", SC,
     "if (owed.count(*one) && firstKnownOther && check.Request.Address != asked.Address) {",
     "if (owed.count(*one) && check.Request.Address != asked.Address) {"),
    ("a loop-back answered with a read's answer shows a device behind", SC,
     "            if (answer.size() >= 2 && answer[1] >= 1 && answer[1] <= 4)\n"
     "                SeenBehind(d, answer[1], std::nullopt);\n", ""),
    ("a late answer to a request left without a reply is no sign of a device behind", SC,
     "    if (LateAnswerCouldBe(d, function, value)) return;\n", ""),
    ("twelve requests kept", SCH,
     "inline constexpr size_t kRequestsKept = 12;", "inline constexpr size_t kRequestsKept = 6;"),
    ("a check that tells nothing is followed by the next kind", TX,
     "tries < 3 && verdict", "tries < 1 && verdict"),
    ("a careful first reply is followed by a short silence", TX,
     "InputWithin(std::min(StepCheck::ShortSilenceMs(), readLeft())))", "false)"),
    ("the item asked again, another read of it owed, keeps the careful time", SC,
     "            if (twinOwed()) return Verdict::ShownAndAgrees;\n", ""),
    ("no repeat trusted where an item of a recent read was seen to move", SC,
     "(known->second.Value == *v || known->second.Moved)", "(known->second.Value == *v)"),
    ("no repeat trusted where a read of several and one of its first item alone are owed", SC,
     "        return std::any_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& alone) {",
     "        return false && std::any_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& alone) {"),
    ("a device's time that no check teaches: its replies read for the documented time", SC,
     "return slowest == 0 && d.TimeUntold ? kDocumentedReadMs : Bound(slowest);", "return Bound(slowest);"),
    ("a read of one answered with a value draws no exception 1", SC,
     "if (exceptionCode == 1 && IsRead(other.Function)", "if (false && IsRead(other.Function)"),
    ("an item that answered with a value draws no exception", SC,
     "(known->second.Value || known->second.Answers)", "known->second.Value"),
    ("exception 1 to a read of several, named or not, records none taken", SC,
     "        if (decoded.Check == ReplyCheck::Exception && decoded.ExceptionCode == 1 &&\n            std::none_of(",
     "        if (false &&\n            std::none_of("),
    ("exception 1 to a loop-back, named or not, records none taken", SC,
     "if (!named && decoded.Check == ReplyCheck::Exception && decoded.ExceptionCode == 1) {", "if (false) {"),
    ("values of a device whose items move refuse the reply, not the device", SC,
     "    if (value &&\n        std::any_of(d.Items.begin()", "    if (false &&\n        std::any_of(d.Items.begin()"),
    ("a refusal is told in the log at once", SC,
     "    TellTransferRefusal(TransferRefusal::AnswersBehind);\n", ""),
    ("a late answer makes every later reply one request late", SC,
     "missedBefore = missedBefore || (s.State == Answer::Owed && !s.BytesCame);",
     "missedBefore = s.State == Answer::Owed && !s.BytesCame;"),
    ("a request left without a reply older than those kept explains anything", SC,
     "            return owed.Until + std::chrono::milliseconds(kDocumentedReadMs) > LineNow() &&",
     "            return false &&"),
    ("that request's careful time counts to the start of the answer", SC,
     "owed.Until + std::chrono::milliseconds(kDocumentedReadMs) > LineNow()", "owed.Until > LineNow()"),
    ("an exception after only a loop-back's echo is not taken", TX,
     "                    return check.Kind != StepCheck::Check::Kind::LoopBack;", "                    return true;"),
    ("after a watched pause, the request waits while a check's answer is due", TX,
     "if (careful && (watchedPause <= 0 || StepCheck::AnswerDueMs() > 0)) {", "if (careful && watchedPause <= 0) {"),
    ("a frame of another function is whole where its CRC holds", TX,
     "if (count >= 5 && bytes[1] != asked.Function", "if (false && count >= 5 && bytes[1] != asked.Function"),
    ("an answer to another recent request ends the attempt unconfirmed", TX,
     "unconfirmed = (wellFormed && !agreed) || answersAnother;", "unconfirmed = wellFormed && !agreed;"),
    ("a reply thrown away as late still tells the device answers with values", TX,
     "                    StepCheck::LateReplyCame(", "                    if (false) StepCheck::LateReplyCame("),
    ("the quiet wait's result refuses a line never silent", TX,
     "if (!QuietLineBeforeRequest(StepCheck::QuietBeforeRequestMs(), kQuietCapMs, &before)) {",
     "if (!QuietLineBeforeRequest(StepCheck::QuietBeforeRequestMs(), kQuietCapMs, &before) && false) {"),
    ("marks that end within the bound are waited out on the watched line", SC,
     "    if (ms < 0 || ms > ReplyBoundMs()) return false;\n", "    return false;\n"),
    ("that wait lasts a turnaround past the marks", SC,
     "InputWithin(ms + kTurnaroundMs + WireMs(9))", "InputWithin(ms)"),
    ("a wait ends the item asked again's mark only after the attempt's careful time", SC,
     "const Clock::time_point settled = std::max(", "const Clock::time_point settled = due; (void)std::max("),
    ("a reply holding the value of the item asked twice is not taken for another's", SC,
     "    if (!PortLayerOpen() || !IsRead(asked.Function) || asked.Value != 1) return false;\n    const Device& d",
     "    return false;\n    const Device& d"),
    ("the item asked again while another read of it is owed shows the step", SC,
     "            if (twinOwed()) {\n                if (showsStep()) StepShown(mark);\n",
     "            if (twinOwed()) {\n"),
]


def run(cmd, cwd, env=None, timeout=None):
    return subprocess.run(cmd, cwd=cwd, env=env, timeout=timeout, capture_output=True, text=True)


def simulate(build, points):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", PARVANE_SIMULATION_STRICT="1",
               PARVANE_SIMULATION_POINTS=str(points))
    try:
        out = run([os.path.join(build, "tests", "parvane_engine_tests"), "--gtest_filter=LineSimulation.*"],
                  build, env, timeout=1800).stdout
    except subprocess.TimeoutExpired:
        return None, "the simulation did not end within 30 minutes"
    m = re.search(r"failed: (\d+)", out)
    causes = ", ".join(f"{a} {b}" for a, b in re.findall(r"^  (?:failed|known open) (I\d): (\d+)$", out, re.M))
    return (int(m.group(1)) if m else None), causes


def counts(causes):
    return {c.split()[0]: int(c.split()[1]) for c in causes.split(", ") if c}


def grew(causes, baseline):
    """Whether some invariant failed at more points than as written."""
    before = counts(baseline)
    return any(n > before.get(c, 0) for c, n in counts(causes).items())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--points", type=int, default=10000)
    ap.add_argument("--only")
    ap.add_argument("--from", dest="start", type=int, default=1, help="begin at the rule with this number")
    args = ap.parse_args()
    top = run(["git", "rev-parse", "--show-toplevel"], os.getcwd()).stdout.strip()
    scratch = tempfile.mkdtemp(prefix="step-check-mutations-")
    tree = os.path.join(scratch, "tree")
    run(["git", "worktree", "add", "--detach", tree, "HEAD"], top)
    build = os.path.join(scratch, "build")
    try:
        r = run(["cmake", "-S", tree, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DPARVANE_BENCH=OFF"], tree)
        if r.returncode:
            sys.exit(r.stdout + r.stderr)

        def build_tests():
            return run(["cmake", "--build", build, "--parallel", "3", "--target", "parvane_engine_tests"],
                       tree).returncode == 0

        if not build_tests():
            sys.exit("the scratch checkout does not build")
        baseline, baseline_causes = simulate(build, args.points)
        print(f"as written: {baseline} points failed (strict: {baseline_causes or 'none'})", flush=True)
        for number, (name, path, good, bad) in enumerate(MUTATIONS, 1):
            if (args.only and args.only not in name) or number < args.start:
                continue
            file = os.path.join(tree, path)
            text = open(file, encoding="utf-8").read()
            if text.count(good) != 1:
                print(f"{name}: the rule is not written as the script expects; not tried", flush=True)
                continue
            open(file, "w", encoding="utf-8").write(text.replace(good, bad))
            try:
                if not build_tests():
                    print(f"{name}: does not build put back wrong; not tried", flush=True)
                    continue
                failed, causes = simulate(build, args.points)
                seen = failed is None or grew(causes, baseline_causes)
                print(f"{number}. {name}: {failed} points failed ({causes or 'none'}): "
                      f"{'seen' if seen else 'NOT SEEN'}", flush=True)
            finally:
                open(file, "w", encoding="utf-8").write(text)
    finally:
        run(["git", "worktree", "remove", "--force", tree], top)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
