#pragma once
// Writing the expert-category names back into the driver.

// Writes every record of PAR_ExpertCategoryRows into the category table (DeviceName followed by
// "_PAR_ExpertCategory") of the database the driver was loaded from (DriverDatabasePath): row n
// of the table, in stored order, takes record n's four columns; rows beyond the records keep
// theirs. All rows are written in one transaction or none: a missing database or table, a table
// with fewer rows than there are records, or any failed write leaves the file as it was and shows
// a box naming the file and the reason, whatever ShowErrorBoxes holds. True when it wrote.
bool TreeViewSave();
