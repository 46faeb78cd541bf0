-- The sample driver shipped in every language folder: device Smp200, driver Smp200_V10.
-- Tables and rows as a small but complete driver: three parameters, their options, rules and wizards.
BEGIN;
-- The seventeen tables of a device driver database for the device Smp200, columns in the order
-- the loaders read them by position. Column types follow the kind of data each column holds:
-- TEXT, INTEGER and BOOLEAN (a yes/no column, -1 for true and 0 for false); the yes/no columns
-- read through the word conversion are TEXT columns holding words and numbers.
-- Shared by the test fixture driver (with Smp200_rows.sql) and by the large driver that the
-- benchmarks generate (bench/LargeDriver.cpp), which renames the "Smp200_" prefix.

CREATE TABLE "Smp200_PAR_ExpertCategory" (
  "CategoryName" TEXT,
  "DisplayText" TEXT,
  "HierarchyLevel" INTEGER,
  "ParentCategory" TEXT
);
CREATE TABLE "Smp200_DAT_BaseParameter" (
  "BaseParameterID" TEXT,
  "Value" INTEGER,
  "ValueEquation" INTEGER,
  "BitWiseID" INTEGER,
  "ScreenText" TEXT,
  "DecimalPoint" BOOLEAN
);
CREATE TABLE "Smp200_DAT_BitWise" (
  "BitWiseID" INTEGER,
  "NumberOfBits" INTEGER,
  "BitFirst" INTEGER,
  "BitLast" INTEGER,
  "Bit1" TEXT,
  "Bit1Description" TEXT,
  "Bit2" TEXT,
  "Bit2Description" TEXT,
  "Bit3" TEXT,
  "Bit3Description" TEXT,
  "Bit4" TEXT,
  "Bit4Description" TEXT,
  "Bit5" TEXT,
  "Bit5Description" TEXT,
  "Bit6" TEXT,
  "Bit6Description" TEXT,
  "Bit7" TEXT,
  "Bit7Description" TEXT,
  "Bit8" TEXT,
  "Bit8Description" TEXT,
  "Bit9" TEXT,
  "Bit9Description" TEXT,
  "Bit10" TEXT,
  "Bit10Description" TEXT,
  "Bit11" TEXT,
  "Bit11Description" TEXT,
  "Bit12" TEXT,
  "Bit12Description" TEXT,
  "Bit13" TEXT,
  "Bit13Description" TEXT,
  "Bit14" TEXT,
  "Bit14Description" TEXT,
  "Bit15" TEXT,
  "Bit15Description" TEXT,
  "Bit16" TEXT,
  "Bit16Description" TEXT
);
CREATE TABLE "Smp200_DAT_LinkedRelations" (
  "LinkedRelationID" INTEGER,
  "BaseParameterID" TEXT,
  "ConditionalBase" TEXT,
  "Value" INTEGER,
  "LinkedParameterID" TEXT,
  "ConditionalLinked" TEXT,
  "LinkedValue" INTEGER,
  "LinkType" TEXT
);
CREATE TABLE "Smp200_DAT_Protocols" (
  "ProtocolID" INTEGER,
  "Variable" TEXT,
  "Value" TEXT
);
CREATE TABLE "Smp200_DAT_ValueEquations" (
  "EquationID" INTEGER,
  "NoOfParameters" INTEGER,
  "BaseParameterOrConstant1" TEXT,
  "Operator12" TEXT,
  "BaseParameterOrConstant2" TEXT,
  "Operator23" TEXT,
  "BaseParameterOrConstant3" TEXT,
  "Operator34" TEXT,
  "BaseParameterOrConstant4" TEXT,
  "Operator45" TEXT,
  "BaseParameterOrConstant5" TEXT,
  "Operator56" TEXT,
  "BaseParameterOrConstant6" TEXT
);
CREATE TABLE "Smp200_GEN_General" (
  "GeneralID" INTEGER,
  "ItemName" TEXT,
  "ItemValue" TEXT
);
CREATE TABLE "Smp200_KNK_ACTION" (
  "KnockID" INTEGER,
  "KnockAction" TEXT
);
CREATE TABLE "Smp200_KNK_BaseParameter" (
  "KnockID" INTEGER,
  "BaseParameterID" TEXT,
  "ConditionalBase" TEXT,
  "CompareBaseValue" INTEGER,
  "TargetParameter" TEXT,
  "ConditionalTarget" TEXT,
  "CompareTargetValue" INTEGER,
  "TargetMax" TEXT,
  "TargetMin" TEXT,
  "TargetDefault" TEXT,
  "KnockAction" TEXT,
  "KnockIFID" INTEGER
);
CREATE TABLE "Smp200_KNK_KnockIF" (
  "KnockIFID" INTEGER,
  "NumberOfIF" INTEGER,
  "TableName1" TEXT,
  "BaseParameterID1" TEXT,
  "FieldName1" TEXT,
  "Condition1" TEXT,
  "Value1" TEXT,
  "Relation12" TEXT,
  "TableName2" TEXT,
  "BaseParameterID2" TEXT,
  "FieldName2" TEXT,
  "Condition2" TEXT,
  "Value2" TEXT,
  "Relation23" TEXT,
  "TableName3" TEXT,
  "BaseParameterID3" TEXT,
  "FieldName3" TEXT,
  "Condition3" TEXT,
  "Value3" TEXT,
  "Relation34" TEXT,
  "TableName4" TEXT,
  "BaseParameterID4" TEXT,
  "FieldName4" TEXT,
  "Condition4" TEXT,
  "Value4" TEXT,
  "Relation45" TEXT,
  "TableName5" TEXT,
  "BaseParameterID5" TEXT,
  "FieldName5" TEXT,
  "Condition5" TEXT,
  "Value5" TEXT,
  "AffectedTable" TEXT,
  "AfftectedParameterID" TEXT,
  "AffectedField" TEXT,
  "AffectedValue" TEXT
);
CREATE TABLE "Smp200_PAR_BaseParameter" (
  "BaseParameterID" TEXT,
  "ParameterAddress" INTEGER,
  "ParameterName" TEXT,
  "Word" TEXT,
  "ReadOnly" TEXT,
  "DefaultValue" INTEGER,
  "ScreenText" TEXT,
  "DecimalPoint" TEXT,
  "ParameterUnits" TEXT,
  "Volatile" BOOLEAN,
  "ASCIIIdent" TEXT,
  "ExpertCategory" TEXT,
  "MasterCategory" TEXT,
  "CommsCategory" TEXT,
  "ScreenNoEdit" BOOLEAN,
  "MaxValue" INTEGER,
  "MinValue" INTEGER,
  "HelpIndex" TEXT,
  "ScreenHint" TEXT,
  "DisplayType" TEXT
);
CREATE TABLE "Smp200_PRO_Protocols" (
  "ProtocolID" INTEGER,
  "ProtocolName" TEXT,
  "BaudRate" INTEGER,
  "DataBits" INTEGER,
  "Parity" TEXT,
  "StopBits" INTEGER,
  "Echo" BOOLEAN,
  "FlowControl" TEXT
);
CREATE TABLE "Smp200_WIZ_Menu" (
  "WizardID" TEXT,
  "WizardName" TEXT,
  "NumberOfScreens" INTEGER
);
CREATE TABLE "Smp200_WIZ_Screens" (
  "WizardID" TEXT,
  "ScreenID" TEXT,
  "NoOfItems" INTEGER,
  "TopBarText" TEXT,
  "HeadingText" TEXT,
  "DescriptionText" TEXT,
  "GraphicLogo" TEXT,
  "ItemOneParameterID" TEXT,
  "ItemOneText" TEXT,
  "ItemOneHint" TEXT,
  "ItemTwoParameterID" TEXT,
  "ItemTwoText" TEXT,
  "ItemTwoHint" TEXT,
  "ItemThreeParameterID" TEXT,
  "ItemThreeText" TEXT,
  "ItemThreeHint" TEXT,
  "ItemFourParameterID" TEXT,
  "ItemFourText" TEXT,
  "ItemFourHint" TEXT,
  "ItemFiveParameterID" TEXT,
  "ItemFiveText" TEXT,
  "ItemFiveHint" TEXT,
  "ItemSixParameterID" TEXT,
  "ItemSixText" TEXT,
  "ItemSixHint" TEXT,
  "ItemSevenParameterID" TEXT,
  "ItemSevenText" TEXT,
  "ItemSevenHint" TEXT
);
CREATE TABLE "Smp200_OPT_OptionDetect" (
  "BaseParameterID" TEXT,
  "Value" INTEGER
);
CREATE TABLE "Smp200_CALB_Parameters" (
  "CalibrationID" TEXT,
  "RangeAddress" INTEGER,
  "RangeValue" INTEGER,
  "SettlingTime" INTEGER,
  "Password" TEXT,
  "PasswordAddress" INTEGER,
  "CalibrationStatusAddress" INTEGER,
  "PassValue" TEXT,
  "FailValue" TEXT,
  "InProgressValue" TEXT
);
CREATE TABLE "Smp200_OPD_BaseParameter" (
  "OperatorParameter" TEXT,
  "ParameterName" TEXT,
  "Address" INTEGER
);

INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Setup', 'Setup', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('  Inputs  ', '  Input Settings  ', 1, 'Setup');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Alarms', 'Alarms', 1, ' Setup ');

INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Input_Range', 0, 1, 1, 'Type J', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Input_Range', 1, 1, 1, 'Type K', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm_Enable', 1, 2, 2, 'On', -1);

INSERT INTO "Smp200_DAT_BitWise" VALUES (1, 0, 0, 0, 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '', 'FALSE', '');
INSERT INTO "Smp200_DAT_BitWise" VALUES (2, 3, 1, 3, 'TRUE', 'Alarm_Enable', 'FALSE', 'Input_Range', 'Falsch', 'Setpoint_1', 'wahr', '', '-1', '', '0', '', 'vrai', '', 'FAUX', '', 'Vero', '', 'falso', '', '1', '', '0', '', '2', '', 'FALSE', '', 'TRUE', '', '0', '');
INSERT INTO "Smp200_DAT_BitWise" VALUES (3, 16, 1, 16, '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable', '0', 'Alarm_Enable');

INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (1, 'Setpoint_1', 'NULL', 0, 'Alarm_Enable', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (2, 'Input_Range', '=', 1, 'Alarm_Enable', '!=', 1, 'DATA');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (3, 'Alarm_Enable', '>', 5, 'Input_Range', '<', 70000, 'PARAMETER');

INSERT INTO "Smp200_DAT_Protocols" VALUES (1, 'Bit_Rate', '9600');
INSERT INTO "Smp200_DAT_Protocols" VALUES (2, 'Bit_Rate', '19200');
INSERT INTO "Smp200_DAT_Protocols" VALUES (3, 'Parity', 'Even');

INSERT INTO "Smp200_DAT_ValueEquations" VALUES (2, 1, 'Setpoint_1', '+', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_DAT_ValueEquations" VALUES (3, 3, 'Setpoint_1', '*', '10', '/', 'Input_Range', '', '', '', '', '', '');
INSERT INTO "Smp200_DAT_ValueEquations" VALUES (4, 6, '1', '+', '2', '-', '3', '*', '4', '/', '5', '+abs', '-6');

INSERT INTO "Smp200_GEN_General" VALUES (1, 'WARNING', 'Check the cable before you go on.');
INSERT INTO "Smp200_GEN_General" VALUES (2, 'Version', '1.01');
INSERT INTO "Smp200_GEN_General" VALUES (3, ' warning ', '  Before a read, connect the programming cable to the controller''s service port and switch the controller on.  ');

INSERT INTO "Smp200_KNK_ACTION" VALUES (1, 'NULL');
INSERT INTO "Smp200_KNK_ACTION" VALUES (2, 'READONLY');
INSERT INTO "Smp200_KNK_ACTION" VALUES (3, 'DEFAULT');

INSERT INTO "Smp200_KNK_BaseParameter" VALUES (1, 'Input_Range', '=', 1, 'Setpoint_1', 'NULL', 0, '1370', '-200', '', 'DEFAULT', 1);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (2, 'Alarm_Enable', '=', 0, 'Setpoint_1', '>', 100, 'EQU2', 'knk7', '40', 'ReadOnly', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (3, 'Setpoint_1', '>', 500, 'Alarm_Enable', '<', 0, '', '', '', 'NULL', 40000);

INSERT INTO "Smp200_KNK_KnockIF" VALUES (7, 1, 'PAR_BaseParameter', 'Input_Range', 'Value', '=', '1', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'PAR_BaseParameter', 'Setpoint_1', 'MaxValue', '500');
INSERT INTO "Smp200_KNK_KnockIF" VALUES (8, 2, 'DAT_BaseParameter', 'Alarm_Enable', 'Value', '>', '0', 'or', 'DAT_BitWise', 'Input_Range', 'Bit3', '=', '-1', 'xor', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'PAR_BaseParameter', 'Alarm_Enable', 'ReadOnly', 'EQU3');
INSERT INTO "Smp200_KNK_KnockIF" VALUES (9, 0, 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'DAT_BaseParameter', 'Input_Range', 'Value', '');

INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Input_Range', 100, 'Input Range', 'TRUE', 'FALSE', 1, 'Type K', '0', '', 0, 'IR', 'Setup', 'Configuration Setup', '-1', 0, 20, 0, 'input_range', 'Select the input type', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_1', 2, 'Setpoint 1', 'True', 'false', 250, '25.0', 'Wahr', '°C', -1, 'SP1', '  Inputs  ', 'Operator FixedDecimal', 'vrai', -1, 9999, -1999, 'setpoint', ' Target value ', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm_Enable', 40, 'Alarm Enable', 'Falsch', '0', 2.5, 'On', 'FAUX', '', 0, 'AE', 'Alarms', 'Setup', '2', 0, 1, 0, 'alarm', '', 'Check');

INSERT INTO "Smp200_PRO_Protocols" VALUES (1, 'MODBUS', 38400, 8, 'None', 1, -1, '0');
INSERT INTO "Smp200_PRO_Protocols" VALUES (2, 'ASCII', 9600, 7, 'Even', 1, 0, '0');
INSERT INTO "Smp200_PRO_Protocols" VALUES (3, 'modbus', 19200, 8, 'Odd', 2, 0, '1');

INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZ1', 'Basic Setup', 3);
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZ2', 'Alarms', 3);
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZCalibration', 'Calibration', 3);

INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ1', '1', 0, 'Smp200 Setup Wizard', 'Welcome', 'Welcome description.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ1', '2', 2, 'Smp200 Setup Wizard', 'Input', 'Input description.', '', 'Input_Range', 'Input range', 'Pick the sensor', 'Setpoint_1', 'Setpoint', 'Target value', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ1', '3', 0, 'Smp200 Setup Wizard', 'Finished', 'Finished description.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ2', '1', 0, 'Smp200 Alarm Wizard', 'Alarms', 'Set up the alarm output.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ2', '2', 1, 'Smp200 Alarm Wizard', 'Alarm output', 'Switch the alarm on or off.', '', 'Alarm_Enable', 'Alarm enable', 'Tick to use the alarm', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ2', '3', 0, 'Smp200 Alarm Wizard', 'Finished', 'The alarm is set up.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '1', 1, 'Calibration', 'Calibrate the device', 'Calibrate the input range by range.', '', '', 'Start', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '2', 1, 'Calibration', 'Zero', 'Apply zero to the input, then press the calibrate button.', '', 'CAL_ZERO', 'Zero', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '3', 1, 'Calibration', 'Span', 'Apply the span value to the input, then press the calibrate button.', '', 'CAL_SPAN', 'Span', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '4', 1, 'Calibration', 'Done', 'The device is calibrated.', '', '', 'Done', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');

INSERT INTO "Smp200_OPT_OptionDetect" VALUES ('Input_Range', 1);
INSERT INTO "Smp200_OPT_OptionDetect" VALUES ('Alarm_Enable', 0);
INSERT INTO "Smp200_OPT_OptionDetect" VALUES ('Setpoint_1', 250);

INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_ZERO', 300, 1, 5, 'A5A5', 301, 302, '1', '2', '3');
INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_SPAN', 300, 2, 10, 'A5A5', 301, 302, '1', '2', '3');
INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_CJC', 300, 65535, 0, '00FF', 301, 302, 'A', 'FFFF', '0');

INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('OPD_1', 'Display Line 1', 500);
INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('OPD_2', 'Display Line 2', 501);
INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('OPD_3', 'Display Line 3', 502);
COMMIT;
