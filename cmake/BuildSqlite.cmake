# Builds the SQLite file OUT from the SQL script SQL, whole or not at all.
# With TEXTS (the interface text table, CSV: key, use, then the text in English, French, German,
# Italian and Spanish), its rows also fill the five language tables that SQL created. A key that
# is empty or repeated (in any letter case) or a text that is empty fails the build.
find_program(SQLITE3 sqlite3 REQUIRED)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${OUT}.tmp)
set(script ${OUT}.tmp.sql)
file(READ ${SQL} body)
if(TEXTS)
  string(APPEND body "
CREATE TABLE TextRows (TextKey TEXT, TextNote TEXT, EN TEXT, FR TEXT, GE TEXT, IT TEXT, SP TEXT);
.import --csv --skip 1 \"${TEXTS}\" TextRows
CREATE TABLE TextCheck (
  TextKey TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (TextKey <> ''),
  EN TEXT NOT NULL CHECK (EN <> ''), FR TEXT NOT NULL CHECK (FR <> ''),
  GE TEXT NOT NULL CHECK (GE <> ''), IT TEXT NOT NULL CHECK (IT <> ''),
  SP TEXT NOT NULL CHECK (SP <> ''));
INSERT INTO TextCheck SELECT TextKey, EN, FR, GE, IT, SP FROM TextRows ORDER BY rowid;
BEGIN;
INSERT INTO LanguageSpecific_EN SELECT TextKey, TextNote, EN FROM TextRows ORDER BY rowid;
INSERT INTO LanguageSpecific_FR SELECT TextKey, TextNote, FR FROM TextRows ORDER BY rowid;
INSERT INTO LanguageSpecific_GE SELECT TextKey, TextNote, GE FROM TextRows ORDER BY rowid;
INSERT INTO LanguageSpecific_IT SELECT TextKey, TextNote, IT FROM TextRows ORDER BY rowid;
INSERT INTO LanguageSpecific_SP SELECT TextKey, TextNote, SP FROM TextRows ORDER BY rowid;
DROP TABLE TextCheck;
DROP TABLE TextRows;
COMMIT;
VACUUM;
")
endif()
file(WRITE ${script} "${body}")
execute_process(COMMAND ${SQLITE3} -bail ${OUT}.tmp INPUT_FILE ${script} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
file(REMOVE ${script})
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "building ${OUT} from ${SQL} failed: ${err}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
