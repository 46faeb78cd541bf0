#pragma once
// Makes zip files with libzip for the package tests: plain files, folders, links, encrypted and
// raw names, exactly as a hostile package would hold them.

#include <QByteArray>
#include <QString>
#include <vector>

struct ZipItem {
    enum Kind { File, Folder, Link, Encrypted };
    QString Name;    // stored as given (backslashes and ".." included)
    QByteArray Data; // file contents, or the link's target
    Kind Type = File;
};

// Writes the zip file; throws std::runtime_error on failure.
void MakeZip(const QString& path, const std::vector<ZipItem>& items);
