// parvane-mdb-export: writes the rows of one table of an Access file, each field with whether
// it is Null, so that Null and an empty text stay apart (the CSV of mdb-export prints both
// alike). Values are the texts the mdbtools library makes of them, as mdb-export prints them
// with the options the import used ("-b hex -D <fmt> -T <fmt>"), except that binary and OLE
// data are written as their raw bytes.
//
//   parvane-mdb-export <Access file> <table>
//
// Output, on standard output, one record per row in stored order:
//   for each column in column order:  'N'  (Null)
//                                  or  'V' <length in decimal> ':' <length bytes>
//   then '\n'.
// Exit code 0 when every row was written; otherwise a message on standard error and exit code 1
// (file or table not found, a row that cannot be read, a write that fails).

// glib first: the library header includes it inside extern "C", where its C++ parts do not build.
#include <glib.h>
#include <mdbtools.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBindSize = 200000; // as mdb-export: longer memo texts are cut there
constexpr const char* kDateFormat = "%Y-%m-%d %H:%M:%S";
constexpr int kOffsetMask = 0x1FFF; // the row offset without its delete and lookup flags

int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "parvane-mdb-export: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

bool Put(const void* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, stdout) == size;
}

bool PutField(const void* data, size_t size) {
    char head[32];
    const int n = std::snprintf(head, sizeof head, "V%zu:", size);
    return Put(head, size_t(n)) && Put(data, size);
}

// The Null flags of the row that mdb_fetch_row has just read (the row before the table's
// cursor on the page in the handle's buffer), by column.
bool NullFlags(MdbTableDef* table, std::vector<unsigned char>& isNull) {
    MdbHandle* mdb = table->entry->mdb;
    int rowStart = 0;
    size_t rowSize = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &rowStart, &rowSize) != 0)
        return false;
    std::vector<MdbField> fields(table->num_cols + 1);
    const int count = mdb_crack_row(table, rowStart & kOffsetMask, rowSize, fields.data());
    if (count < 0) return false;
    isNull.assign(table->num_cols, 0);
    for (int i = 0; i < count && i < int(table->num_cols); ++i) {
        const int column = fields[size_t(i)].colnum;
        if (column >= 0 && column < int(table->num_cols)) isNull[size_t(column)] = fields[size_t(i)].is_null;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: parvane-mdb-export <Access file> <table>", nullptr);
    const char* file = argv[1];
    const char* tableName = argv[2];

    MdbHandle* mdb = mdb_open(file, MDB_NOFLAGS);
    if (!mdb) return Fail("cannot open the Access file", file);
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_date_fmt(mdb, kDateFormat);
    mdb_set_shortdate_fmt(mdb, kDateFormat);
    mdb_set_boolean_fmt_numbers(mdb);

    MdbTableDef* table = mdb_read_table_by_name(mdb, const_cast<char*>(tableName), MDB_TABLE);
    if (!table) {
        mdb_close(mdb);
        return Fail("no such table", tableName);
    }
    mdb_read_columns(table);
    mdb_rewind_table(table);

    const unsigned columns = table->num_cols;
    std::vector<char*> values(columns);
    std::vector<int> lengths(columns);
    for (unsigned i = 0; i < columns; ++i) {
        values[i] = static_cast<char*>(g_malloc0(kBindSize));
        mdb_bind_column(table, int(i) + 1, values[i], &lengths[i]);
    }

    int status = 0;
    std::vector<unsigned char> isNull;
    while (mdb_fetch_row(table)) {
        if (!NullFlags(table, isNull)) {
            status = Fail("a row of the table cannot be read", tableName);
            break;
        }
        bool written = true;
        for (unsigned i = 0; i < columns && written; ++i) {
            const MdbColumn* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (col->col_type != MDB_BOOL && isNull[i]) {
                written = Put("N", 1);
            } else if (col->col_type == MDB_OLE) {
                size_t size = 0;
                void* data = mdb_ole_read_full(mdb, const_cast<MdbColumn*>(col), &size);
                written = PutField(data, data ? size : 0);
                std::free(data);
            } else if (col->col_type == MDB_BINARY) {
                written = PutField(values[i], size_t(lengths[i] > 0 ? lengths[i] : 0));
            } else {
                written = PutField(values[i], std::strlen(values[i]));
            }
        }
        if (!written || !Put("\n", 1)) {
            status = Fail("cannot write the rows", std::strerror(errno));
            break;
        }
    }
    if (status == 0 && std::fflush(stdout) != 0) status = Fail("cannot write the rows", std::strerror(errno));

    for (char* v : values) g_free(v);
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return status;
}
