#pragma once
// Files written whole or not at all, and the system's own words for a failure.
//
// The bytes go into a new file beside the target (made with the permissions a new file gets
// under the user's umask), are flushed to the disk and the new file is renamed over the target,
// so the target holds either what it held before or all of the new bytes. A target that is a
// plain file keeps its permissions. A failure gives the reason in the system's words ("No space
// left on device"), and the target is left as it was.
//
// A target that is a symbolic link is treated by who named the file:
// - Link::Follow, a file the user chose (a save dialog): the file at the end of the link, or of a
//   chain of links, is replaced, so the file stays where the user keeps it. A chain that ends
//   nowhere (a link to a file that does not exist) or runs round in a loop is refused with the
//   reason, and nothing is written; so is anything but a plain file at its end (a folder, a
//   FIFO, a device file, a socket), with a reason that names what stands there;
// - Link::Replace, a file the program names itself inside the application folder (the download's
//   list and package, the settings database): the link itself is replaced by the new file, and
//   whatever it named is never touched.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace WholeFile {

enum class Link { Follow, Replace };

// The system's text for an errno value.
QString SystemErrorText(int errorNumber);

// Writes bytes to path whole or not at all. True on success; otherwise *error (when given) says
// why, in the system's words.
bool Write(const QString& path, const QByteArray& bytes, QString* error = nullptr, Link link = Link::Follow);

// Write for a file the program names itself: a link at path is replaced, never written through.
inline bool WriteOwn(const QString& path, const QByteArray& bytes, QString* error = nullptr) {
    return Write(path, bytes, error, Link::Replace);
}

// The permission bits a newly made file gets under the process's umask (0666 less the umask).
unsigned NewFileMode();

// A file written as it comes (a download), then put in place whole by Commit or not at all
// (Cancel, or destroyed without Commit). open() makes the new file beside the target and takes
// only WriteOnly; a failure of open, write or Commit leaves the reason in errorString().
class Stream : public QIODevice {
    Q_OBJECT
public:
    explicit Stream(const QString& path, Link link = Link::Replace, QObject* parent = nullptr);
    ~Stream() override;

    QString Path() const { return m_path; }

    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Flushes the new file to the disk and renames it over the target. False (nothing changed)
    // when a write failed before or the rename is refused.
    bool Commit();
    // Gives the new file up; the target stays as it was.
    void Cancel();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool Fail(int errorNumber, const QString& where = {});
    bool Fail(const QString& reason, const QString& where = {});
    // Where a file the user chose is written: path itself, or the end of the chain of links
    // that stands there. False (with the reason) when the chain ends nowhere or loops.
    bool ResolveLinks(QString& target);
    void Discard();

    QString m_path;
    Link m_link;
    QByteArray m_target; // the name renamed over, encoded
    QByteArray m_temp;   // the new file beside it, encoded
    int m_fd = -1;
    bool m_failed = false;
};

} // namespace WholeFile
