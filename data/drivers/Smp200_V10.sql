-- The sample driver shipped in every language folder: device Smp200, driver Smp200_V10, a
-- single-loop temperature controller with 53 parameters. Its texts are English here; the build
-- gives each language folder its own copy with the texts of Smp200_V10_texts.sql.
--
-- What it shows, table by table:
-- * _PAR_ExpertCategory: seven categories, three of them with sub-categories.
-- * _PAR_BaseParameter: lists ("Combo"), check boxes ("Check", single bits) and typed values
--   ("Text") with decimals and units; read-only and volatile values (Status); the setpoints and
--   limits follow the units and decimals of the input range ("RangeUnits"); the proportional
--   band and the output power show one decimal ("FixedDecimal"); the status word is "HEX".
--   The communication registers 132 (protocol), 2400 (address), 2401 (parity) and 2402 (baud
--   rate) hold the controller's own line, "None", "Even" and "Odd" and the rates as texts.
-- * _DAT_LinkedRelations: the decimal point and the scale apply to linear ranges only, cold
--   junction compensation to thermocouples, the PID terms to PID control, each alarm's value,
--   hysteresis and latch to an alarm that is switched on; output 2 cannot cool under on/off
--   control (an option relation).
-- * _KNK_BaseParameter and _KNK_KnockIF: see their rows.
-- * _WIZ_Menu and _WIZ_Screens: three configuration wizards and the calibration wizard, whose
--   steps are in _CALB_Parameters; _OPD_BaseParameter: three operator-display lines, whose
--   current choice the device holds in Operator_mode_parameter1 to 3.
-- * _OPT_OptionDetect: the two output modules, which a send checks first.
BEGIN;
-- The seventeen tables, columns in the order the loaders read them by position. Column types
-- follow the kind of data each column holds: TEXT, INTEGER and BOOLEAN (a yes/no column, -1 for
-- true and 0 for false); the yes/no columns read through the word conversion are TEXT columns
-- holding words and numbers.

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

-- PAR_ExpertCategory: seven top-level categories, six below them
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Input', 'Input', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Control', 'Control', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Outputs', 'Outputs', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Alarms', 'Alarms', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Display', 'Display', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Comms', 'Communications', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Status', 'Status', 0, '');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Input_Range', 'Range and Scale', 1, 'Input');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Input_Filter', 'Filter and Offset', 1, 'Input');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Control_Setpoints', 'Setpoints', 1, 'Control');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Control_Tuning', 'Tuning', 1, 'Control');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Alarm_1', 'Alarm 1', 1, 'Alarms');
INSERT INTO "Smp200_PAR_ExpertCategory" VALUES ('Alarm_2', 'Alarm 2', 1, 'Alarms');

-- DAT_BaseParameter: the options of every list and check box, the equation of the setpoint span
-- and the bit-wise word of the status word
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 0, 1, 1, 'Thermocouple J °C', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 1, 1, 1, 'Thermocouple K °C', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 2, 1, 1, 'Thermocouple T °C', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 3, 1, 1, 'Pt100 -199.9..800.0 °C', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 32, 1, 1, '4-20 mA', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 33, 1, 1, '0-20 mA', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Universal_Input_Range', 34, 1, 1, '0-10 V', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Decimal_Point_Position', 0, 1, 1, 'XXXX', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Decimal_Point_Position', 1, 1, 1, 'XXX.X', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Decimal_Point_Position', 2, 1, 1, 'XX.XX', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Decimal_Point_Position', 3, 1, 1, 'X.XXX', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('CJC_Enable', 0, 1, 1, 'Off', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('CJC_Enable', 1, 1, 1, 'On', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Sensor_Break_Action', 0, 1, 1, 'Output 0 %', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Sensor_Break_Action', 1, 1, 1, 'Output 100 %', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Sensor_Break_Action', 2, 1, 1, 'Hold output', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Setpoint_Select', 0, 1, 1, 'Setpoint 1', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Setpoint_Select', 1, 1, 1, 'Setpoint 2', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Control_Mode', 0, 1, 1, 'PID', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Control_Mode', 1, 1, 1, 'On/Off', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Control_Action', 0, 1, 1, 'Reverse (heating)', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Control_Action', 1, 1, 1, 'Direct (cooling)', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Auto_Tune', 0, 1, 1, 'Off', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Auto_Tune', 1, 1, 1, 'On', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output1_Type', 0, 1, 1, 'Relay', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output1_Type', 1, 1, 1, 'SSR drive', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output1_Type', 2, 1, 1, '4-20 mA', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Type', 0, 1, 1, 'Not fitted', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Type', 1, 1, 1, 'Relay', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Type', 2, 1, 1, 'SSR drive', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Usage', 0, 1, 1, 'Alarm 1', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Usage', 1, 1, 1, 'Alarm 2', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Output2_Usage', 2, 1, 1, 'Cooling', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 0, 1, 1, 'Off', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 1, 1, 1, 'Process high', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 2, 1, 1, 'Process low', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 3, 1, 1, 'Deviation high', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 4, 1, 1, 'Deviation low', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Type', 5, 1, 1, 'Deviation band', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Latch', 0, 1, 1, 'Not latched', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Latch', 1, 1, 1, 'Latched', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 0, 1, 1, 'Off', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 1, 1, 1, 'Process high', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 2, 1, 1, 'Process low', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 3, 1, 1, 'Deviation high', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 4, 1, 1, 'Deviation low', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Type', 5, 1, 1, 'Deviation band', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Latch', 0, 1, 1, 'Not latched', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Latch', 1, 1, 1, 'Latched', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Display_Brightness', 0, 1, 1, 'Low', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Display_Brightness', 1, 1, 1, 'Medium', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Display_Brightness', 2, 1, 1, 'High', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Keypad_Lock', 0, 1, 1, 'Unlocked', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Keypad_Lock', 1, 1, 1, 'Locked', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Protocol', 7881, 1, 1, 'Modbus', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Protocol', 22337, 1, 1, 'Ascii', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Parity', 0, 1, 1, 'None', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Parity', 1, 1, 1, 'Even', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Parity', 2, 1, 1, 'Odd', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Baud', 0, 1, 1, '2400', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Baud', 1, 1, 1, '4800', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Baud', 2, 1, 1, '9600', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Comms_Baud', 3, 1, 1, '19200', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Active', 0, 1, 1, 'Inactive', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm1_Active', 1, 1, 1, 'Active', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Active', 0, 1, 1, 'Inactive', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Alarm2_Active', 1, 1, 1, 'Active', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Sensor_Break', 0, 1, 1, 'Sensor OK', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Sensor_Break', 1, 1, 1, 'Sensor open', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Setpoint_Span', 0, 2, 1, '', 0);
INSERT INTO "Smp200_DAT_BaseParameter" VALUES ('Status_Word', 0, 1, 2, '0', 0);

-- DAT_BitWise: row 1 stands for none; row 2 is the status word, bits 1 to 3 the alarm and
-- sensor flags
INSERT INTO "Smp200_DAT_BitWise" VALUES (1, 0, 0, 0, 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '');
INSERT INTO "Smp200_DAT_BitWise" VALUES (2, 3, 1, 3, 0, 'Alarm1_Active', 0, 'Alarm2_Active', 0, 'Sensor_Break', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '', 0, '');

-- DAT_LinkedRelations: what applies to the range, the control mode, the alarm types and output 2
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (1, 'Decimal_Point_Position', 'NULL', 0, 'Universal_Input_Range', '<', 32, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (2, 'Scale_Range_Max', 'NULL', 0, 'Universal_Input_Range', '<', 32, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (3, 'Scale_Range_Min', 'NULL', 0, 'Universal_Input_Range', '<', 32, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (4, 'CJC_Enable', 'NULL', 0, 'Universal_Input_Range', '>', 2, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (5, 'Proportional_Band', 'NULL', 0, 'Control_Mode', '=', 1, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (6, 'Integral_Time', 'NULL', 0, 'Control_Mode', '=', 1, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (7, 'Derivative_Time', 'NULL', 0, 'Control_Mode', '=', 1, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (8, 'Auto_Tune', 'NULL', 0, 'Control_Mode', '=', 1, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (9, 'Hysteresis', 'NULL', 0, 'Control_Mode', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (10, 'Cycle_Time', 'NULL', 0, 'Output1_Type', '=', 2, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (11, 'Alarm1_Value', 'NULL', 0, 'Alarm1_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (12, 'Alarm1_Hysterisis', 'NULL', 0, 'Alarm1_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (13, 'Alarm1_Latch', 'NULL', 0, 'Alarm1_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (14, 'Alarm2_Value', 'NULL', 0, 'Alarm2_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (15, 'Alarm2_Hyterisis', 'NULL', 0, 'Alarm2_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (16, 'Alarm2_Latch', 'NULL', 0, 'Alarm2_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (17, 'Output2_Usage', 'NULL', 0, 'Output2_Type', '=', 0, 'PARAMETER');
INSERT INTO "Smp200_DAT_LinkedRelations" VALUES (18, 'Output2_Usage', '=', 2, 'Control_Mode', '=', 1, 'DATA');

-- DAT_Protocols: the baud rates the properties dialog offers
INSERT INTO "Smp200_DAT_Protocols" VALUES (1, 'Bit_Rate', '2400');
INSERT INTO "Smp200_DAT_Protocols" VALUES (2, 'Bit_Rate', '4800');
INSERT INTO "Smp200_DAT_Protocols" VALUES (3, 'Bit_Rate', '9600');
INSERT INTO "Smp200_DAT_Protocols" VALUES (4, 'Bit_Rate', '19200');
INSERT INTO "Smp200_DAT_Protocols" VALUES (5, 'Parity', 'None');
INSERT INTO "Smp200_DAT_Protocols" VALUES (6, 'Parity', 'Even');
INSERT INTO "Smp200_DAT_Protocols" VALUES (7, 'Parity', 'Odd');

-- DAT_ValueEquations: 2 is the setpoint span, which also bounds a deviation alarm
INSERT INTO "Smp200_DAT_ValueEquations" VALUES (2, 2, 'Setpoint_High', '-', 'Setpoint_Low', '', '', '', '', '', '', '', '');

-- GEN_General: the cable warning shown at start
INSERT INTO "Smp200_GEN_General" VALUES (1, 'WARNING', 'Before a read or a send, connect the programming cable to the controller''s service port and switch the controller on.');
INSERT INTO "Smp200_GEN_General" VALUES (2, 'Version', '1.0');

-- KNK_ACTION
INSERT INTO "Smp200_KNK_ACTION" VALUES (1, 'NULL');
INSERT INTO "Smp200_KNK_ACTION" VALUES (2, 'READONLY');
INSERT INTO "Smp200_KNK_ACTION" VALUES (3, 'DEFAULT');

-- KNK_BaseParameter: a thermocouple or Pt100 range gives the setpoints their limits and the
-- setpoint limits the range's ends; a linear range bounds setpoint 1 by its scale (conditional
-- rules 10 and 11); the setpoint limits bound the setpoints; an alarm type sets the limits of
-- its value (a deviation alarm up to the setpoint span, equation 2, and 10 as its default);
-- on/off control takes cooling away from output 2 (conditional rule 12).
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (1, 'Universal_Input_Range', '=', 0, 'Setpoint1', 'NULL', 0, '1200', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (2, 'Universal_Input_Range', '=', 0, 'Setpoint2', 'NULL', 0, '1200', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (3, 'Universal_Input_Range', '=', 0, 'Setpoint_High', 'NULL', 0, '1200', '-200', '1200', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (4, 'Universal_Input_Range', '=', 0, 'Setpoint_Low', 'NULL', 0, '1200', '-200', '-200', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (5, 'Universal_Input_Range', '=', 1, 'Setpoint1', 'NULL', 0, '1370', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (6, 'Universal_Input_Range', '=', 1, 'Setpoint2', 'NULL', 0, '1370', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (7, 'Universal_Input_Range', '=', 1, 'Setpoint_High', 'NULL', 0, '1370', '-200', '1370', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (8, 'Universal_Input_Range', '=', 1, 'Setpoint_Low', 'NULL', 0, '1370', '-200', '-200', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (9, 'Universal_Input_Range', '=', 2, 'Setpoint1', 'NULL', 0, '400', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (10, 'Universal_Input_Range', '=', 2, 'Setpoint2', 'NULL', 0, '400', '-200', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (11, 'Universal_Input_Range', '=', 2, 'Setpoint_High', 'NULL', 0, '400', '-200', '400', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (12, 'Universal_Input_Range', '=', 2, 'Setpoint_Low', 'NULL', 0, '400', '-200', '-200', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (13, 'Universal_Input_Range', '=', 3, 'Setpoint1', 'NULL', 0, '8000', '-1999', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (14, 'Universal_Input_Range', '=', 3, 'Setpoint2', 'NULL', 0, '8000', '-1999', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (15, 'Universal_Input_Range', '=', 3, 'Setpoint_High', 'NULL', 0, '8000', '-1999', '8000', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (16, 'Universal_Input_Range', '=', 3, 'Setpoint_Low', 'NULL', 0, '8000', '-1999', '-1999', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (17, 'Universal_Input_Range', '>', 31, 'Setpoint1', 'NULL', 0, '', '', '', 'NULL', 10);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (18, 'Universal_Input_Range', '>', 31, 'Setpoint1', 'NULL', 0, '', '', '', 'NULL', 11);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (19, 'Setpoint_High', 'NULL', 0, 'Setpoint1', 'NULL', 0, 'Setpoint_High', '', '', 'DEFAULT', 1);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (20, 'Setpoint_Low', 'NULL', 0, 'Setpoint1', 'NULL', 0, '', 'Setpoint_Low', '', 'DEFAULT', 1);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (21, 'Setpoint_High', 'NULL', 0, 'Setpoint2', 'NULL', 0, 'Setpoint_High', '', '', 'DEFAULT', 1);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (22, 'Setpoint_Low', 'NULL', 0, 'Setpoint2', 'NULL', 0, '', 'Setpoint_Low', '', 'DEFAULT', 1);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (23, 'Alarm1_Type', '=', 1, 'Alarm1_Value', 'NULL', 0, 'Setpoint_High', 'Setpoint_Low', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (24, 'Alarm1_Type', '=', 2, 'Alarm1_Value', 'NULL', 0, 'Setpoint_High', 'Setpoint_Low', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (25, 'Alarm1_Type', '=', 3, 'Alarm1_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (26, 'Alarm1_Type', '=', 4, 'Alarm1_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (27, 'Alarm1_Type', '=', 5, 'Alarm1_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (28, 'Alarm2_Type', '=', 1, 'Alarm2_Value', 'NULL', 0, 'Setpoint_High', 'Setpoint_Low', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (29, 'Alarm2_Type', '=', 2, 'Alarm2_Value', 'NULL', 0, 'Setpoint_High', 'Setpoint_Low', '', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (30, 'Alarm2_Type', '=', 3, 'Alarm2_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (31, 'Alarm2_Type', '=', 4, 'Alarm2_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (32, 'Alarm2_Type', '=', 5, 'Alarm2_Value', 'NULL', 0, 'EQU2', '0', '10', 'DEFAULT', 2);
INSERT INTO "Smp200_KNK_BaseParameter" VALUES (33, 'Control_Mode', '=', 1, 'Output2_Usage', 'NULL', 0, '', '', '', 'NULL', 12);

-- KNK_KnockIF: 10 and 11 bound setpoint 1 by the scale of a linear range; 12 moves output 2
-- from cooling to alarm 1 under on/off control.
INSERT INTO "Smp200_KNK_KnockIF" VALUES (10, 1, 'PAR_BaseParameter', 'Universal_Input_Range', 'Value', '>', '31', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'PAR_BaseParameter', 'Setpoint1', 'MaxValue', 'Scale_Range_Max');
INSERT INTO "Smp200_KNK_KnockIF" VALUES (11, 1, 'PAR_BaseParameter', 'Universal_Input_Range', 'Value', '>', '31', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'PAR_BaseParameter', 'Setpoint1', 'MinValue', 'Scale_Range_Min');
INSERT INTO "Smp200_KNK_KnockIF" VALUES (12, 2, 'PAR_BaseParameter', 'Control_Mode', 'Value', '=', '1', 'and', 'PAR_BaseParameter', 'Output2_Usage', 'Value', '=', '2', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'and', 'NULL', '', '', '', '0', 'PAR_BaseParameter', 'Output2_Usage', 'Value', '0');

-- PAR_BaseParameter: 53 parameters
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Universal_Input_Range', 1, 'Input Range', 'TRUE', 'FALSE', 1, 'Thermocouple K °C', 'FALSE', '', 0, 'InP', 'Input_Range', 'Configuration', '-1', 0, 34, 0, 'universal_input_range', 'The sensor connected to the input', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Decimal_Point_Position', 2, 'Decimal Point', 'TRUE', 'FALSE', 1, 'XXX.X', 'FALSE', '', 0, 'dP', 'Input_Range', 'Configuration', '-1', 0, 3, 0, 'decimal_point_position', 'Decimal places of a linear input', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Scale_Range_Max', 3, 'Scale Maximum', 'TRUE', 'FALSE', 1000, '1000', 'TRUE', '', 0, 'rUL', 'Input_Range', 'Configuration', '-1', 0, 9999, -1999, 'scale_range_max', 'Reading at the top of a linear input', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Scale_Range_Min', 4, 'Scale Minimum', 'TRUE', 'FALSE', 0, '0', 'TRUE', '', 0, 'rLL', 'Input_Range', 'Configuration', '-1', 0, 9999, -1999, 'scale_range_min', 'Reading at the bottom of a linear input', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('CJC_Enable', 1, 'Cold Junction Comp.', 'FALSE', 'FALSE', 1, 'On', 'FALSE', '', 0, 'CJC', 'Input_Range', 'Configuration', '-1', 0, 1, 0, 'cjc_enable', 'Off only with an external reference junction', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Sensor_Break_Action', 7, 'Sensor Break Output', 'TRUE', 'FALSE', 0, 'Output 0 %', 'FALSE', '', 0, 'SbO', 'Input_Filter', 'Configuration', '-1', 0, 2, 0, 'sensor_break_action', 'What the output does when the sensor breaks', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Process_Value_Offset', 5, 'Process Value Offset', 'TRUE', 'FALSE', 0, '0', 'TRUE', '°C', 0, 'OFS', 'Input_Filter', 'Setup RangeUnits', '-1', 0, 999, -999, 'process_value_offset', 'Added to every reading', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Input_Filter', 6, 'Input Filter Time', 'TRUE', 'FALSE', 2, '2', 'FALSE', 's', 0, 'FIL', 'Input_Filter', 'Setup', '-1', 0, 100, 0, 'input_filter', 'Smooths a noisy input', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint1', 10, 'Setpoint 1', 'TRUE', 'FALSE', 100, '100', 'TRUE', '°C', 0, 'SP1', 'Control_Setpoints', 'Setup Operator RangeUnits', '-1', 0, 1370, -200, 'setpoint1', 'The temperature to hold', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint2', 11, 'Setpoint 2', 'TRUE', 'FALSE', 50, '50', 'TRUE', '°C', 0, 'SP2', 'Control_Setpoints', 'Setup Operator RangeUnits', '-1', 0, 1370, -200, 'setpoint2', 'The second setpoint, chosen by Setpoint Select', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_Select', 14, 'Setpoint Select', 'TRUE', 'FALSE', 0, 'Setpoint 1', 'FALSE', '', 0, 'SPS', 'Control_Setpoints', 'Setup Operator', '-1', 0, 1, 0, 'setpoint_select', 'The setpoint in use', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_High', 12, 'Setpoint High Limit', 'TRUE', 'FALSE', 1370, '1370', 'TRUE', '°C', 0, 'SPH', 'Control_Setpoints', 'Setup RangeUnits', '-1', 0, 9999, -1999, 'setpoint_high', 'Highest setpoint an operator can set', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_Low', 13, 'Setpoint Low Limit', 'TRUE', 'FALSE', -200, '-200', 'TRUE', '°C', 0, 'SPL', 'Control_Setpoints', 'Setup RangeUnits', '-1', 0, 9999, -1999, 'setpoint_low', 'Lowest setpoint an operator can set', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_Span', 0, 'Setpoint Span', 'TRUE', 'TRUE', 1570, '1570', 'TRUE', '°C', 0, 'SPN', 'Control_Setpoints', 'Setup RangeUnits', '0', -1, 32767, -32768, 'setpoint_span', 'High limit less low limit', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Setpoint_Ramp_Rate', 15, 'Setpoint Ramp Rate', 'TRUE', 'FALSE', 0, '0', 'FALSE', '/min', 0, 'rAP', 'Control_Setpoints', 'Setup', '-1', 0, 9999, 0, 'setpoint_ramp_rate', '0 switches the ramp off', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Control_Mode', 20, 'Control Mode', 'TRUE', 'FALSE', 0, 'PID', 'FALSE', '', 0, 'CtL', 'Control_Tuning', 'Configuration', '-1', 0, 1, 0, 'control_mode', 'PID or on/off control', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Control_Action', 21, 'Control Action', 'TRUE', 'FALSE', 0, 'Reverse (heating)', 'FALSE', '', 0, 'Act', 'Control_Tuning', 'Configuration', '-1', 0, 1, 0, 'control_action', 'Reverse for heating, direct for cooling', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Proportional_Band', 22, 'Proportional Band', 'TRUE', 'FALSE', 50, '5.0', 'FALSE', '%', 0, 'Pb', 'Control_Tuning', 'Setup FixedDecimal', '-1', 0, 9999, 1, 'proportional_band', 'Band of the input over which the output goes from 0 to 100 %', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Integral_Time', 23, 'Integral Time', 'TRUE', 'FALSE', 240, '240', 'FALSE', 's', 0, 'ti', 'Control_Tuning', 'Setup', '-1', 0, 3600, 0, 'integral_time', '0 switches the integral action off', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Derivative_Time', 24, 'Derivative Time', 'TRUE', 'FALSE', 60, '60', 'FALSE', 's', 0, 'td', 'Control_Tuning', 'Setup', '-1', 0, 999, 0, 'derivative_time', '0 switches the derivative action off', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Hysteresis', 25, 'On/Off Hysteresis', 'TRUE', 'FALSE', 2, '2', 'TRUE', '°C', 0, 'HYS', 'Control_Tuning', 'Setup RangeUnits', '-1', 0, 999, 0, 'hysteresis', 'Switching band of on/off control', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Auto_Tune', 2, 'Self-Tune', 'FALSE', 'FALSE', 0, 'Off', 'FALSE', '', -1, 'AT', 'Control_Tuning', 'Setup', '-1', 0, 1, 0, 'auto_tune', 'Tunes the PID terms at the next start', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output1_Type', 30, 'Output 1 Type', 'TRUE', 'TRUE', 0, 'Relay', 'FALSE', '', 0, 'o1t', 'Outputs', 'Configuration', '-1', 0, 2, 0, 'output1_type', 'The output module fitted in slot 1', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output2_Type', 31, 'Output 2 Type', 'TRUE', 'TRUE', 1, 'Relay', 'FALSE', '', 0, 'o2t', 'Outputs', 'Configuration', '-1', 0, 2, 0, 'output2_type', 'The output module fitted in slot 2', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output2_Usage', 32, 'Output 2 Use', 'TRUE', 'FALSE', 0, 'Alarm 1', 'FALSE', '', 0, 'o2U', 'Outputs', 'Configuration', '-1', 0, 2, 0, 'output2_usage', 'What output 2 switches', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Cycle_Time', 33, 'Output Cycle Time', 'TRUE', 'FALSE', 20, '20', 'FALSE', 's', 0, 'CyC', 'Outputs', 'Setup', '-1', 0, 120, 1, 'cycle_time', 'Switching period of a time-proportioned output', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output_High_Limit', 34, 'Output High Limit', 'TRUE', 'FALSE', 100, '100', 'FALSE', '%', 0, 'oPH', 'Outputs', 'Setup', '-1', 0, 100, 0, 'output_high_limit', 'Highest output power', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output_Low_Limit', 35, 'Output Low Limit', 'TRUE', 'FALSE', 0, '0', 'FALSE', '%', 0, 'oPL', 'Outputs', 'Setup', '-1', 0, 100, 0, 'output_low_limit', 'Lowest output power', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm1_Type', 40, 'Alarm 1 Type', 'TRUE', 'FALSE', 1, 'Process high', 'FALSE', '', 0, 'A1t', 'Alarm_1', 'Configuration', '-1', 0, 5, 0, 'alarm1_type', 'How the alarm compares the process value', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm1_Value', 41, 'Alarm 1 Value', 'TRUE', 'FALSE', 500, '500', 'TRUE', '°C', 0, 'A1v', 'Alarm_1', 'Setup RangeUnits', '-1', 0, 1370, -200, 'alarm1_value', 'The value at which the alarm trips', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm1_Hysterisis', 42, 'Alarm 1 Hysteresis', 'TRUE', 'FALSE', 2, '2', 'TRUE', '°C', 0, 'A1h', 'Alarm_1', 'Setup RangeUnits', '-1', 0, 999, 0, 'alarm1_hysterisis', 'How far the value must come back before the alarm clears', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm1_Latch', 3, 'Alarm 1 Latch', 'FALSE', 'FALSE', 0, 'Not latched', 'FALSE', '', 0, 'A1L', 'Alarm_1', 'Setup', '-1', 0, 1, 0, 'alarm1_latch', 'A latched alarm stays on until it is acknowledged', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm2_Type', 45, 'Alarm 2 Type', 'TRUE', 'FALSE', 0, 'Off', 'FALSE', '', 0, 'A2t', 'Alarm_2', 'Configuration', '-1', 0, 5, 0, 'alarm2_type', 'How the alarm compares the process value', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm2_Value', 46, 'Alarm 2 Value', 'TRUE', 'FALSE', 10, '10', 'TRUE', '°C', 0, 'A2v', 'Alarm_2', 'Setup RangeUnits', '-1', 0, 1370, -200, 'alarm2_value', 'The value at which the alarm trips', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm2_Hyterisis', 47, 'Alarm 2 Hysteresis', 'TRUE', 'FALSE', 2, '2', 'TRUE', '°C', 0, 'A2h', 'Alarm_2', 'Setup RangeUnits', '-1', 0, 999, 0, 'alarm2_hyterisis', 'How far the value must come back before the alarm clears', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm2_Latch', 4, 'Alarm 2 Latch', 'FALSE', 'FALSE', 0, 'Not latched', 'FALSE', '', 0, 'A2L', 'Alarm_2', 'Setup', '-1', 0, 1, 0, 'alarm2_latch', 'A latched alarm stays on until it is acknowledged', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Operator_mode_parameter1', 60, 'Display Line 1', 'TRUE', 'FALSE', 200, '200', 'FALSE', '', 0, 'dL1', 'Display', 'Display', '-1', -1, 32767, 0, 'operator_mode_parameter1', 'Address of the value on this display line', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Operator_mode_parameter2', 61, 'Display Line 2', 'TRUE', 'FALSE', 201, '201', 'FALSE', '', 0, 'dL2', 'Display', 'Display', '-1', -1, 32767, 0, 'operator_mode_parameter2', 'Address of the value on this display line', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Operator_mode_parameter3', 62, 'Display Line 3', 'TRUE', 'FALSE', 0, '0', 'FALSE', '', 0, 'dL3', 'Display', 'Display', '-1', -1, 32767, 0, 'operator_mode_parameter3', 'Address of the value on this display line', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Display_Brightness', 63, 'Display Brightness', 'TRUE', 'FALSE', 1, 'Medium', 'FALSE', '', 0, 'bri', 'Display', 'Configuration', '-1', 0, 2, 0, 'display_brightness', 'Brightness of the front display', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Keypad_Lock', 5, 'Keypad Lock', 'FALSE', 'FALSE', 0, 'Unlocked', 'FALSE', '', 0, 'LoC', 'Display', 'Configuration', '-1', 0, 1, 0, 'keypad_lock', 'A locked keypad shows values but changes none', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Comms_Protocol', 132, 'Protocol', 'TRUE', 'FALSE', 7881, 'Modbus', 'FALSE', '', 0, 'Prt', 'Comms', 'Configuration', '-1', 0, 22337, 7881, 'comms_protocol', 'The protocol the controller speaks after a send', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Comms_Address', 2400, 'Device Address', 'TRUE', 'FALSE', 1, '1', 'FALSE', '', 0, 'Adr', 'Comms', 'Configuration', '-1', 0, 247, 1, 'comms_address', 'The controller''s address on the line', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Comms_Parity', 2401, 'Parity', 'TRUE', 'FALSE', 0, 'None', 'FALSE', '', 0, 'PAr', 'Comms', 'Configuration', '-1', 0, 2, 0, 'comms_parity', 'Parity of the serial line', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Comms_Baud', 2402, 'Baud Rate', 'TRUE', 'FALSE', 3, '19200', 'FALSE', '', 0, 'bAU', 'Comms', 'Configuration', '-1', 0, 3, 0, 'comms_baud', 'Speed of the serial line', 'Combo');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Process_Value', 200, 'Process Value', 'TRUE', 'TRUE', 0, '0', 'TRUE', '°C', -1, 'PV', 'Status', 'Operator RangeUnits', '-1', -1, 9999, -1999, 'process_value', 'The measured value', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Working_Setpoint', 201, 'Working Setpoint', 'TRUE', 'TRUE', 0, '0', 'TRUE', '°C', -1, 'wSP', 'Status', 'Operator RangeUnits', '-1', -1, 9999, -1999, 'working_setpoint', 'The setpoint the controller works to, ramp included', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Output_Power', 202, 'Output Power', 'TRUE', 'TRUE', 0, '0.0', 'FALSE', '%', -1, 'oP', 'Status', 'Operator FixedDecimal', '-1', -1, 1000, -1000, 'output_power', 'The output the controller gives now', 'Text');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Status_Word', 203, 'Status Word', 'TRUE', 'TRUE', 0, '0', 'FALSE', '', -1, 'StA', 'Status', 'Status', '-1', -1, 65535, 0, 'status_word', 'Alarm and sensor flags as one word', 'HEX');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm1_Active', 10, 'Alarm 1 Active', 'FALSE', 'TRUE', 0, 'Inactive', 'FALSE', '', -1, 'A1A', 'Status', 'Status', '-1', -1, 1, 0, 'alarm1_active', 'On while alarm 1 is tripped', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Alarm2_Active', 11, 'Alarm 2 Active', 'FALSE', 'TRUE', 0, 'Inactive', 'FALSE', '', -1, 'A2A', 'Status', 'Status', '-1', -1, 1, 0, 'alarm2_active', 'On while alarm 2 is tripped', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Sensor_Break', 12, 'Sensor Break', 'FALSE', 'TRUE', 0, 'Sensor OK', 'FALSE', '', -1, 'Sbr', 'Status', 'Status', '-1', -1, 1, 0, 'sensor_break', 'On while the input is open', 'Check');
INSERT INTO "Smp200_PAR_BaseParameter" VALUES ('Calibration_Status', 302, 'Calibration Status', 'TRUE', 'TRUE', 0, '0', 'FALSE', '', -1, 'CAS', 'Status', 'Calibration', '-1', -1, 3, 0, 'calibration_status', '0 idle, 1 running, 2 passed, 3 failed', 'Text');

-- PRO_Protocols: the controller starts on Modbus at 19200,N,8,1 (only the first row is read)
INSERT INTO "Smp200_PRO_Protocols" VALUES (1, 'MODBUS', 19200, 8, 'None', 1, 0, '0');
INSERT INTO "Smp200_PRO_Protocols" VALUES (2, 'ASCII', 9600, 7, 'Even', 1, 0, '0');

-- WIZ_Menu
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZ_INPUT', 'Input and Control', 5);
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZ_ALARMS', 'Alarms', 4);
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZ_OUTPUTS', 'Outputs and Communications', 4);
INSERT INTO "Smp200_WIZ_Menu" VALUES ('WIZCalibration', 'Input Calibration', 5);

-- WIZ_Screens
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_INPUT', '1', 0, 'Setup Wizard', 'Introduction', 'This wizard sets up the input, the control and the setpoints of the controller. Press Next to begin.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_INPUT', '2', 7, 'Setup Wizard', 'Input', 'Choose the sensor on the input and how its reading is scaled and filtered.', '', 'Universal_Input_Range', 'Input range', 'The sensor connected to the input', 'Decimal_Point_Position', 'Decimal point', 'Decimal places of a linear input', 'Scale_Range_Max', 'Scale maximum', 'Reading at the top of a linear input', 'Scale_Range_Min', 'Scale minimum', 'Reading at the bottom of a linear input', 'CJC_Enable', 'Cold junction', 'Off only with an external reference junction', 'Process_Value_Offset', 'Offset', 'Added to every reading', 'Input_Filter', 'Filter time', 'Smooths a noisy input');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_INPUT', '3', 7, 'Setup Wizard', 'Control', 'Choose how the controller drives its output to hold the setpoint.', '', 'Control_Mode', 'Control mode', 'PID or on/off control', 'Control_Action', 'Control action', 'Reverse for heating, direct for cooling', 'Proportional_Band', 'Proportional band', 'Band of the input over which the output goes from 0 to 100 %', 'Integral_Time', 'Integral time', '0 switches the integral action off', 'Derivative_Time', 'Derivative time', '0 switches the derivative action off', 'Hysteresis', 'Hysteresis', 'Switching band of on/off control', 'Auto_Tune', 'Self-tune', 'Tunes the PID terms at the next start');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_INPUT', '4', 6, 'Setup Wizard', 'Setpoints', 'Set the setpoints and the limits an operator can set them within.', '', 'Setpoint1', 'Setpoint 1', 'The temperature to hold', 'Setpoint_Select', 'Setpoint in use', 'The setpoint in use', 'Setpoint2', 'Setpoint 2', 'The second setpoint, chosen by Setpoint Select', 'Setpoint_High', 'High limit', 'Highest setpoint an operator can set', 'Setpoint_Low', 'Low limit', 'Lowest setpoint an operator can set', 'Setpoint_Ramp_Rate', 'Ramp rate', '0 switches the ramp off', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_INPUT', '5', 0, 'Setup Wizard', 'Finished', 'The input and control settings are complete. Send the recipe to the controller to use them.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_ALARMS', '1', 0, 'Setup Wizard', 'Introduction', 'This wizard sets up the two alarms of the controller. Press Next to begin.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_ALARMS', '2', 4, 'Setup Wizard', 'Alarm 1', 'Choose when alarm 1 trips and whether it stays on until it is acknowledged.', '', 'Alarm1_Type', 'Alarm type', 'How the alarm compares the process value', 'Alarm1_Value', 'Alarm value', 'The value at which the alarm trips', 'Alarm1_Hysterisis', 'Hysteresis', 'How far the value must come back before the alarm clears', 'Alarm1_Latch', 'Latch', 'A latched alarm stays on until it is acknowledged', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_ALARMS', '3', 4, 'Setup Wizard', 'Alarm 2', 'Choose when alarm 2 trips and whether it stays on until it is acknowledged.', '', 'Alarm2_Type', 'Alarm type', 'How the alarm compares the process value', 'Alarm2_Value', 'Alarm value', 'The value at which the alarm trips', 'Alarm2_Hyterisis', 'Hysteresis', 'How far the value must come back before the alarm clears', 'Alarm2_Latch', 'Latch', 'A latched alarm stays on until it is acknowledged', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_ALARMS', '4', 0, 'Setup Wizard', 'Finished', 'The alarms are set up. Send the recipe to the controller to use them.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_OUTPUTS', '1', 0, 'Setup Wizard', 'Introduction', 'This wizard sets up the outputs and the serial line of the controller. Press Next to begin.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_OUTPUTS', '2', 5, 'Setup Wizard', 'Outputs', 'Choose what output 2 does and the limits of the output power.', '', 'Output2_Usage', 'Output 2 use', 'What output 2 switches', 'Cycle_Time', 'Cycle time', 'Switching period of a time-proportioned output', 'Output_High_Limit', 'Output high limit', 'Highest output power', 'Output_Low_Limit', 'Output low limit', 'Lowest output power', 'Sensor_Break_Action', 'On sensor break', 'What the output does when the sensor breaks', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_OUTPUTS', '3', 3, 'Setup Wizard', 'Communications', 'Set the controller''s address and line. The new settings apply after the send.', '', 'Comms_Address', 'Device address', 'The controller''s address on the line', 'Comms_Parity', 'Parity', 'Parity of the serial line', 'Comms_Baud', 'Baud rate', 'Speed of the serial line', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZ_OUTPUTS', '4', 0, 'Setup Wizard', 'Finished', 'The outputs and the line are set up. Send the recipe to the controller to use them.', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '1', 1, 'Input Calibration', 'Input Calibration', 'Calibrate the input step by step with a calibrator on the input terminals. Press Next to begin.', '', '', 'Introduction', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '2', 1, 'Input Calibration', 'Zero', 'Apply 0 mV to the input terminals, then press Start Calibration.', '', 'CAL_ZERO', 'Zero', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '3', 1, 'Input Calibration', 'Span', 'Apply 50 mV to the input terminals, then press Start Calibration.', '', 'CAL_SPAN', 'Span', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '4', 1, 'Input Calibration', 'Cold junction', 'Connect the reference thermocouple at 0 °C, then press Start Calibration.', '', 'CAL_CJC', 'Cold junction', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
INSERT INTO "Smp200_WIZ_Screens" VALUES ('WIZCalibration', '5', 1, 'Input Calibration', 'Finished', 'The input is calibrated.', '', '', 'Finished', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');

-- OPT_OptionDetect: the output modules, checked before a send
INSERT INTO "Smp200_OPT_OptionDetect" VALUES ('Output1_Type', 0);
INSERT INTO "Smp200_OPT_OptionDetect" VALUES ('Output2_Type', 1);

-- CALB_Parameters: range register 300, unlock code at 301, status at 302 (1 running, 2 passed,
-- 3 failed)
INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_ZERO', 300, 1, 5, 'A5A5', 301, 302, '2', '3', '1');
INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_SPAN', 300, 2, 5, 'A5A5', 301, 302, '2', '3', '1');
INSERT INTO "Smp200_CALB_Parameters" VALUES ('CAL_CJC', 300, 3, 10, 'A5A5', 301, 302, '2', '3', '1');

-- OPD_BaseParameter: the three lines of the operator display
INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('Operator_mode_parameter1', 'Display Line 1', 60);
INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('Operator_mode_parameter2', 'Display Line 2', 61);
INSERT INTO "Smp200_OPD_BaseParameter" VALUES ('Operator_mode_parameter3', 'Display Line 3', 62);

COMMIT;
