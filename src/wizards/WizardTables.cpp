/*
 * Loads the two wizard tables row by row. LoadTable checks the names, opens the selected driver's
 * database and a recordset of the device's table, and passes each row to a body that reads its
 * fields through RowReader and appends them, keyed by the row's position. RowReader turns a cell
 * into text or into a whole number within a range, and it throws an AppError naming the table, row
 * and column when it cannot.
 */
#include "wizards/WizardTables.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "state/SelectedDriver.h"
#include "state/modDriverLoader.h"

#include <QComboBox>
#include <cmath>

namespace WizardTables {

namespace {

void CheckName(const QString& name, const QString& what, bool tableName) {
    // Table names go through the driver loader's check, and the language name through the
    // folder-name check.
    if (tableName ? DriverLoader::IsUsableName(name) : AppFolder::IsSafeName(name)) return;
    throw AppError(
        Err::InvalidProcedureCall, AppTitle(),
        QStringLiteral("The %1 \"%2\" is refused: it could leave its folder or cannot name a table.")
            .arg(what, name));
}

// Reads the fields of one row, naming table, row and column in the error of a field that does
// not convert.
class RowReader {
public:
    explicit RowReader(const Db::Recordset& rs) : m_rs(rs) {}

    QString Text(int position) const {
        const QVariant v = m_rs.Value(position);
        // A Null cell throws at once, before any conversion.
        if (!v.isValid()) Fail(position, v, QStringLiteral("Invalid use of Null"), 94);
        // A Double is written in 'g' form with up to 15 significant digits, so 0.1 gives "0.1".
        if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
    int32_t Whole(int position, double min, double max) const {
        const QVariant v = m_rs.Value(position);
        if (!v.isValid()) Fail(position, v, QStringLiteral("Invalid use of Null"), 94);
        bool ok = false;
        double n = v.toDouble(&ok);
        if (!ok || v.typeId() == QMetaType::QString) {
            const std::optional<double> parsed = Numbers::TryLocaleNumber(v.toString());
            if (!parsed) Fail(position, v, RuntimeErrorText(Err::TypeMismatch), Err::TypeMismatch);
            n = *parsed;
        }
        // Rounds to the nearest whole number, with halves going to even under the default rounding
        // mode: 2.5 gives 2 and 3.5 gives 4.
        n = std::nearbyint(n);
        // The test is written negated, so NaN, which fails both comparisons, is refused as well.
        if (!(n >= min && n <= max)) Fail(position, v, RuntimeErrorText(Err::Overflow), Err::Overflow);
        return int32_t(n);
    }
    // A value from 0 to 65535 is kept as the same 16 bits: 65535 is stored as -1, and RegisterOf
    // gives 65535 back.
    int16_t Register(int position) const { return int16_t(uint16_t(Whole(position, 0, 65535))); }
    int16_t Int16(int position) const { return int16_t(Whole(position, -32768, 32767)); }
    // The bounds are doubles, so a cell holding 2147483648 is refused before the cast.
    int32_t Int32(int position) const { return Whole(position, -2147483648.0, 2147483647.0); }

private:
    // The column is named by its position as read, and the row by the recordset's absolute
    // position.
    [[noreturn]] void Fail(int position, const QVariant& v, const QString& why, int32_t number) const {
        const QString held =
            v.isValid() ? QStringLiteral("holds \"%1\"").arg(v.toString()) : QStringLiteral("holds no value");
        throw AppError(number, AppTitle(),
                       QStringLiteral("%1: column %2 of row %3 of table '%4' %5.")
                           .arg(why)
                           .arg(position)
                           .arg(m_rs.AbsolutePosition())
                           .arg(m_rs.TableName(), held));
    }
    // Held by reference, so a reader is only valid during the one call of the row body it was made
    // for.
    const Db::Recordset& m_rs;
};

template <class Body> void LoadTable(const QString& suffix, Body addRow) {
    // Every name is checked before the database is opened, so a refused name opens nothing.
    const QString driver = SelectedDriverName();
    CheckName(driver, QStringLiteral("driver name"), true);
    CheckName(G.DeviceName, QStringLiteral("device name"), true);
    CheckName(G.LanguageName, QStringLiteral("language name"), false);
    Db::Connection connection(DriverLoader::DatabasePath(driver, G.DeviceName));
    Db::Recordset rs(connection, G.DeviceName + suffix);
    while (!rs.Eof()) {
        // The key is the row's position as text. A throw from the body ends the loop, and the rows
        // added before it stay.
        addRow(RowReader(rs), QString::number(rs.AbsolutePosition()));
        rs.MoveNext();
    }
}

} // namespace

QString SelectedDriverName() {
    // The blanks are trimmed before the name is checked and used to build the database path.
    return ::SelectedDriverName().trimmed();
}

void LoadCalibrationRows(coll_WIZ_Calibration& rows) {
    LoadTable(QStringLiteral("_CALB_Parameters"), [&](const RowReader& r, const QString& key) {
        // Every field is read before the row is added, in column order.
        const QString id = r.Text(0);
        // Columns 1, 5 and 6 are registers; column 2 takes any 32-bit value, and column 3 a signed
        // 16-bit count.
        const int16_t rangeAddress = r.Register(1);
        const int32_t rangeValue = r.Int32(2);
        const int16_t settlingTime = r.Int16(3);
        const QString password = r.Text(4);
        const int16_t passwordAddress = r.Register(5);
        const int16_t statusAddress = r.Register(6);
        const QString pass = r.Text(7);
        const QString fail = r.Text(8);
        const QString inProgress = r.Text(9);
        rows.Add(key, id, rangeAddress, rangeValue, settlingTime, password, passwordAddress, statusAddress,
                 pass, fail, inProgress);
    });
}

void LoadOperatorDisplayRows(coll_OPD_BaseParameter& rows) {
    LoadTable(QStringLiteral("_OPD_BaseParameter"), [&](const RowReader& r, const QString& key) {
        const QString parameter = r.Text(0);
        const QString name = r.Text(1);
        const int16_t address = r.Register(2);
        rows.Add(key, parameter, name, address);
    });
}

} // namespace WizardTables
