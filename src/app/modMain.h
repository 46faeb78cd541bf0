#pragma once
// Folder helpers of the driver management.

#include <QString>

// Deletes a folder tree: the folder (a closing '\' or '/' dropped) with every file and folder in
// it, read-only ones included. Links inside are removed, never followed; a path that is itself a
// link loses only the link. A path that does not exist does nothing. Returns false when
// something could not be removed (what could be removed is gone).
bool KillAllFolder(QString path);
