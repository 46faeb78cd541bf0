#pragma once
// Pictures the settings name (SplashImagePath, HeaderImagePath): paths relative to the
// application folder, written with '\' or '/'. A path that would leave the folder ("..") is
// refused like a missing file.

#include <QPixmap>
#include <QString>

// The picture at the application folder followed by `relative`; a null pixmap when the path is
// refused, the file is missing or it is no picture.
QPixmap SettingPicture(const QString& relative);
