-- The settings database of the application folder: program settings, interface texts and the
-- list that driver deletion writes. Rows are read by position, so their order here matters.
BEGIN;
CREATE TABLE CONFIG_GEN (ConfigName TEXT, ConfigDescription TEXT, ConfigValue TEXT);
INSERT INTO CONFIG_GEN VALUES ('Language', 'Interface language; NULL until the first run', 'NULL');
INSERT INTO CONFIG_GEN VALUES ('StartupWarning', 'Show the cable warning before a start mode', 'True');
INSERT INTO CONFIG_GEN VALUES ('ProxyServer', 'Proxy server for driver downloads', '');
INSERT INTO CONFIG_GEN VALUES ('ProxyPort', 'Proxy port', '80');
INSERT INTO CONFIG_GEN VALUES ('WebSite', 'Web address for drivers and support', '');
INSERT INTO CONFIG_GEN VALUES ('SplashImage', 'Splash picture', '\images\splash.png');
INSERT INTO CONFIG_GEN VALUES ('HeaderImage', 'Header picture', '\images\header.png');
INSERT INTO CONFIG_GEN VALUES ('Row8', '', '');
INSERT INTO CONFIG_GEN VALUES ('Row9', '', '');
INSERT INTO CONFIG_GEN VALUES ('Row10', '', '');
INSERT INTO CONFIG_GEN VALUES ('Row11', '', '');
INSERT INTO CONFIG_GEN VALUES ('DeviceAddress', 'Modbus address of the device', '1');
INSERT INTO CONFIG_GEN VALUES ('UseProxy', 'Use the proxy server', 'False');
INSERT INTO CONFIG_GEN VALUES ('Row14', '', '');
INSERT INTO CONFIG_GEN VALUES ('LoopBack', 'Loop-back test before every transfer', 'True');
INSERT INTO CONFIG_GEN VALUES ('RecipeRoot', 'Root element of recipe files', 'Recipe');
CREATE TABLE LanguageSpecific_EN (TextKey TEXT, TextNote TEXT, TextValue TEXT);
CREATE TABLE LanguageSpecific_FR (TextKey TEXT, TextNote TEXT, TextValue TEXT);
CREATE TABLE LanguageSpecific_GE (TextKey TEXT, TextNote TEXT, TextValue TEXT);
CREATE TABLE LanguageSpecific_IT (TextKey TEXT, TextNote TEXT, TextValue TEXT);
CREATE TABLE LanguageSpecific_SP (TextKey TEXT, TextNote TEXT, TextValue TEXT);
CREATE TABLE DeviceDrivers (DriverName TEXT, DeviceName TEXT, DriverLanguage TEXT, DriverFolder TEXT);
COMMIT;
