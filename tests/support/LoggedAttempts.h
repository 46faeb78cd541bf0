#pragma once
// The frames a device got, read as attempts with the help of the diagnostics log: a request sent
// again right after itself counts once only where the log explains it.

#include "comms/modFile.h"
#include "support/StepChecks.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <map>
#include <optional>
#include <vector>

// The Modbus requests whose attempt got no good reply, as the diagnostics log tells them: a request
// logged as sent with no reply logged before the next request. The log is watched from the start
// of the test, also across the times a transfer empties it.
class MissedReplies : public QObject {
public:
    MissedReplies() {
        m_current = DiagnosticsLog()->toPlainText();
        connect(DiagnosticsLog(), &QTextDocument::contentsChanged, this, [this] {
            const QString now = DiagnosticsLog()->toPlainText();
            if (!now.startsWith(m_current)) m_before += m_current + QLatin1Char('\n'); // emptied since
            m_current = now;
        });
    }
    // Each request once for every attempt of it that got no good reply.
    std::vector<QByteArray> Requests() const {
        std::vector<QByteArray> missed;
        std::optional<QByteArray> open;
        const QStringList lines = (m_before + m_current).split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QString& line : lines) {
            if (const qsizetype at = line.indexOf(QLatin1String("Sent:")); at >= 0) {
                if (open) missed.push_back(*open);
                open = QByteArray::fromHex(line.mid(at + 5).remove(QLatin1Char(',')).trimmed().toLatin1());
            } else if (line.contains(QLatin1String("Received:"))) {
                open.reset();
            }
        }
        if (open) missed.push_back(*open);
        return missed;
    }

private:
    QString m_before;
    QString m_current;
};

// The frames as attempts: a request sent again right after itself counts once only where the log
// explains it: a retry after an attempt of it that got no good reply, or the confirming request of
// a careful read (logged as a second "Sent:" line before its reply). Any other repeat stays, so
// that a request sent twice shows. The requests by which a careful read shows the line in step (a
// read of several registers, a loop-back with data of its own) are left out.
inline std::vector<QByteArray> LoggedAttempts(const std::vector<QByteArray>& frames,
                                              const MissedReplies& missed, const std::vector<bool>& checks) {
    std::map<QByteArray, int> retries;
    for (const QByteArray& request : missed.Requests()) ++retries[request];
    std::vector<QByteArray> attempts;
    for (size_t i = 0; i < frames.size(); ++i) {
        const QByteArray& frame = frames[i];
        if ((i < checks.size() && checks[i]) || IsTaggedLoopBack(frame)) continue;
        if (!attempts.empty() && attempts.back() == frame && retries[frame] > 0) {
            --retries[frame];
            continue;
        }
        attempts.push_back(frame);
    }
    return attempts;
}
