# Writes the SQL script OUT for one language folder of the sample driver: the driver script DRIVER,
# then the text script TEXTS with @TEXT_COLUMN@ standing for COLUMN (EN, FR, GE, IT or SP).
file(READ ${DRIVER} driver)
file(READ ${TEXTS} texts)
string(REPLACE "@TEXT_COLUMN@" "${COLUMN}" texts "${texts}")
file(WRITE ${OUT}.tmp "${driver}\n${texts}")
file(RENAME ${OUT}.tmp ${OUT})
