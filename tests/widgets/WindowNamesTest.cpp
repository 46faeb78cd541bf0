// The names windows are registered and looked up by: each floor registers its windows by the
// constants of WindowNames, and every name the program or its tests look a window up by is one
// that is registered (a misspelt name would find no window and do nothing).

#include "widgets/WindowNames.h"
#include "widgets/WindowKit.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <iterator>

namespace {

QSet<QString> Registered() {
    const QStringList names = RegisteredWindowNames();
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

TEST(WindowNamesTest, EveryConstantIsRegisteredAndNothingElse) {
    QSet<QString> constants;
    for (const char* name : WindowNames::All) constants.insert(QString::fromLatin1(name));
    EXPECT_EQ(Registered(), constants);
}

// Every call that registers or looks up a window by name, in the program and its tests, names
// a registered window.
TEST(WindowNamesTest, EveryNameUsedIsRegistered) {
    const QSet<QString> registered = Registered();
    QSet<QString> constants;
    for (const char* name : WindowNames::All) constants.insert(QString::fromLatin1(name));
    const QString calls =
        QStringLiteral("(?:RegisterWindow(?:<\\w+>)?|ShowWindowNamed|WindowNamed|IsWindowLoaded|"
                       "UnloadWindow|ReleaseWindow|UnregisterWindow)");
    // A call given a literal name, and one given a constant.
    const QRegularExpression literal(
        QStringLiteral("\\b") + calls +
        QStringLiteral("\\(\\s*(?:QStringLiteral\\(|QLatin1String\\()?\"(\\w+)\""));
    const QRegularExpression constant(QStringLiteral("\\b") + calls +
                                      QStringLiteral("\\(\\s*WindowNames::(\\w+)"));
    int seen = 0;
    for (const char* folder : {"src", "tests"}) {
        QDirIterator files(QStringLiteral(PARVANE_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            int lineNo = 0;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                ++lineNo;
                if (line.trimmed().startsWith(QLatin1String("//"))) continue;
                for (const QRegularExpression* re : {&literal, &constant}) {
                    auto matches = re->globalMatch(line);
                    while (matches.hasNext()) {
                        const QString name = matches.next().captured(1);
                        ++seen;
                        if (re == &constant)
                            EXPECT_TRUE(constants.contains(name)) << path.toStdString() << ":" << lineNo;
                        else
                            EXPECT_TRUE(registered.contains(name))
                                << path.toStdString() << ":" << lineNo << " names " << name.toStdString();
                    }
                }
            }
        }
    }
    EXPECT_GE(seen, int(std::size(WindowNames::All))); // each is registered once at least
}
