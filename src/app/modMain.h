#pragma once
// Folder helpers of the driver management.

#include <QString>

// Deletes a folder tree: the folder ('\' read as '/', a closing one dropped) with every file
// and folder in it, read-only ones included. Links inside are removed, never followed; a path
// that is itself a link loses only the link. A path that does not exist does nothing. Refused,
// deleting nothing: a path whose last part is "." or "..", and one that resolves (links and
// ".." of the folders above its last part followed) to Device_Database, a language folder or a
// folder that holds one of them. Returns false when refused or when something could not be
// removed (what could be removed is gone).
bool KillAllFolder(QString path);
