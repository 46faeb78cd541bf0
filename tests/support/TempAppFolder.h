/*
 * Creates a temporary folder with the database, report and port subfolders, points AppFolder at it
 * while the object lives and restores the earlier path in the destructor, after which
 * QTemporaryDir removes the folder.
 */
#pragma once
// A temporary application folder with the usual layout, made the program's application folder
// for the life of the object.

#include "platform/AppFolder.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class TempAppFolder {
public:
    TempAppFolder() : m_previous(AppFolder::Path()) {
        QDir d(m_dir.path());
        for (const char* sub : {"Device_Database/English", "Device_Database/French", "Device_Database/German",
                                "Device_Database/Italian", "Device_Database/Spanish",
                                "Device_Database/Backups", "Log_Reports", "ports"})
            d.mkpath(QString::fromLatin1(sub));
        AppFolder::SetPath(m_dir.path());
    }
    ~TempAppFolder() { AppFolder::SetPath(m_previous); }
    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    QString Path() const { return m_dir.path(); }
    // Joins with '/' without checking relative, which may name a file that does not exist yet.
    QString File(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
