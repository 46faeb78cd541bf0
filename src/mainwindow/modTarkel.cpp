/*
 * Writes the in-memory expert categories back to the loaded driver's database inside one error
 * trap, and reports any failure in a message box.
 */
#include "mainwindow/modTarkel.h"

#include "core/modErrorHandling.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QVariantList>

bool TreeViewSave() {
    const QString file = Db::SqlitePathFor(G.DriverDatabasePath);
    // Receives the error that ErrorTrap catches, so its Description can be shown in the box.
    AppError failure(0, {}, {});
    const bool written = ErrorTrap(
        QStringLiteral("ErrTreeViewSave"),
        [&] {
            if (G.DriverDatabasePath.isEmpty())
                ThrowRuntimeError(Err::DatabaseError, Db::ErrorSource,
                                  QStringLiteral("No driver is loaded."));
            const coll_PAR_ExpertCategory& categories = *Drivers().PAR_ExpertCategoryRows;
            Db::Connection connection(G.DriverDatabasePath);
            Db::Recordset rs(connection, G.DeviceName + QLatin1String("_PAR_ExpertCategory"));
            // Checked before the transaction opens: with 5 rows and 6 categories, record 6 would
            // have no row, so nothing is written.
            if (rs.RecordCount() < categories.Count())
                ThrowRuntimeError(Err::DatabaseError, Db::ErrorSource,
                                  QStringLiteral("The table %1 has %2 rows for %3 categories.")
                                      .arg(rs.TableName())
                                      .arg(rs.RecordCount())
                                      .arg(categories.Count()));
            Db::Transaction transaction(connection, [](const std::function<void()>& rollback) {
                // An error raised while rolling back is trapped here rather than escaping the
                // handler.
                ErrorTrap(QStringLiteral("ErrTreeViewSaveRollback"), rollback);
            });
            for (int i = 1; i <= categories.Count(); ++i) {
                const cls_PAR_ExpertCategory& c = categories.Item(i);
                // Both the collection and the record set count from 1, so record i lands on row i.
                rs.SetAbsolutePosition(i);
                rs.Update({c.CategoryName, c.DisplayText, int(c.HierarchyLevel), c.ParentCategory});
            }
            transaction.Commit();
        },
        &failure);
    if (!written)
        MsgBox(LanguageText("PV201") + QLatin1Char('\n') + file + QLatin1Char('\n') + failure.Description,
               vbExclamation);
    return written;
}
