-- The texts of the sample driver in the five languages: EN, FR (French), GE (German), IT
-- (Italian) and SP (Spanish), as in the interface text table. The build runs this script after
-- Smp200_V10.sql with @TEXT_COLUMN@ replaced by the column of the language folder, so every
-- shown text of the driver (category captions, parameter names and hints, option texts, the
-- cable warning, the wizards' names, screens and items, the display lines) becomes that
-- language's. A shown text that has no row here fails the build, naming the text.
--
-- Texts that the program reads as values stay as they are in every language: the parity names
-- None, Even and Odd and the protocol names Modbus and Ascii (a send checks them), the input
-- ranges' units at their end (the last two characters) and the "." of a range with decimals.
BEGIN;
CREATE TABLE SampleTexts (EN TEXT PRIMARY KEY NOT NULL, FR TEXT NOT NULL CHECK (FR <> ''),
  GE TEXT NOT NULL CHECK (GE <> ''), IT TEXT NOT NULL CHECK (IT <> ''), SP TEXT NOT NULL CHECK (SP <> ''));

INSERT INTO SampleTexts VALUES ('0 idle, 1 running, 2 passed, 3 failed', '0 inactif, 1 en cours, 2 réussi, 3 échoué', '0 bereit, 1 läuft, 2 bestanden, 3 fehlgeschlagen', '0 inattiva, 1 in corso, 2 riuscita, 3 fallita', '0 inactiva, 1 en curso, 2 correcta, 3 fallida');
INSERT INTO SampleTexts VALUES ('0 switches the derivative action off', '0 désactive l''action dérivée', '0 schaltet den D-Anteil ab', '0 disattiva l''azione derivativa', '0 desactiva la acción derivativa');
INSERT INTO SampleTexts VALUES ('0 switches the integral action off', '0 désactive l''action intégrale', '0 schaltet den I-Anteil ab', '0 disattiva l''azione integrale', '0 desactiva la acción integral');
INSERT INTO SampleTexts VALUES ('0 switches the ramp off', '0 désactive la rampe', '0 schaltet die Rampe ab', '0 disattiva la rampa', '0 desactiva la rampa');
INSERT INTO SampleTexts VALUES ('0-10 V', '0-10 V', '0-10 V', '0-10 V', '0-10 V');
INSERT INTO SampleTexts VALUES ('0-20 mA', '0-20 mA', '0-20 mA', '0-20 mA', '0-20 mA');
INSERT INTO SampleTexts VALUES ('4-20 mA', '4-20 mA', '4-20 mA', '4-20 mA', '4-20 mA');
INSERT INTO SampleTexts VALUES ('A latched alarm stays on until it is acknowledged', 'Une alarme mémorisée reste active jusqu''à l''acquittement', 'Ein gespeicherter Alarm bleibt bis zur Quittierung aktiv', 'Un allarme memorizzato resta attivo fino alla tacitazione', 'Una alarma memorizzada sigue activa hasta que se reconoce');
INSERT INTO SampleTexts VALUES ('A locked keypad shows values but changes none', 'Un clavier verrouillé affiche les valeurs sans les modifier', 'Eine gesperrte Tastatur zeigt Werte, ändert aber keine', 'Una tastiera bloccata mostra i valori ma non li modifica', 'Un teclado bloqueado muestra los valores pero no los cambia');
INSERT INTO SampleTexts VALUES ('Active', 'Active', 'Aktiv', 'Attivo', 'Activa');
INSERT INTO SampleTexts VALUES ('Added to every reading', 'Ajouté à chaque mesure', 'Wird zu jedem Messwert addiert', 'Sommato a ogni lettura', 'Se suma a cada lectura');
INSERT INTO SampleTexts VALUES ('Address of the value on this display line', 'Adresse de la valeur sur cette ligne', 'Adresse des Werts in dieser Zeile', 'Indirizzo del valore su questa riga', 'Dirección del valor en esta línea');
INSERT INTO SampleTexts VALUES ('Alarm 1', 'Alarme 1', 'Alarm 1', 'Allarme 1', 'Alarma 1');
INSERT INTO SampleTexts VALUES ('Alarm 1 Active', 'Alarme 1 active', 'Alarm 1 aktiv', 'Allarme 1 attivo', 'Alarma 1 activa');
INSERT INTO SampleTexts VALUES ('Alarm 1 Hysteresis', 'Hystérésis alarme 1', 'Hysterese Alarm 1', 'Isteresi allarme 1', 'Histéresis alarma 1');
INSERT INTO SampleTexts VALUES ('Alarm 1 Latch', 'Mémorisation alarme 1', 'Speicherung Alarm 1', 'Memoria allarme 1', 'Memoria alarma 1');
INSERT INTO SampleTexts VALUES ('Alarm 1 Type', 'Type alarme 1', 'Typ Alarm 1', 'Tipo allarme 1', 'Tipo alarma 1');
INSERT INTO SampleTexts VALUES ('Alarm 1 Value', 'Seuil alarme 1', 'Grenzwert Alarm 1', 'Soglia allarme 1', 'Valor alarma 1');
INSERT INTO SampleTexts VALUES ('Alarm 2', 'Alarme 2', 'Alarm 2', 'Allarme 2', 'Alarma 2');
INSERT INTO SampleTexts VALUES ('Alarm 2 Active', 'Alarme 2 active', 'Alarm 2 aktiv', 'Allarme 2 attivo', 'Alarma 2 activa');
INSERT INTO SampleTexts VALUES ('Alarm 2 Hysteresis', 'Hystérésis alarme 2', 'Hysterese Alarm 2', 'Isteresi allarme 2', 'Histéresis alarma 2');
INSERT INTO SampleTexts VALUES ('Alarm 2 Latch', 'Mémorisation alarme 2', 'Speicherung Alarm 2', 'Memoria allarme 2', 'Memoria alarma 2');
INSERT INTO SampleTexts VALUES ('Alarm 2 Type', 'Type alarme 2', 'Typ Alarm 2', 'Tipo allarme 2', 'Tipo alarma 2');
INSERT INTO SampleTexts VALUES ('Alarm 2 Value', 'Seuil alarme 2', 'Grenzwert Alarm 2', 'Soglia allarme 2', 'Valor alarma 2');
INSERT INTO SampleTexts VALUES ('Alarm and sensor flags as one word', 'Indicateurs d''alarme et de capteur en un mot', 'Alarm- und Fühlerbits als ein Wort', 'Flag di allarme e sensore in una parola', 'Indicadores de alarma y sensor en una palabra');
INSERT INTO SampleTexts VALUES ('Alarm type', 'Type d''alarme', 'Alarmtyp', 'Tipo di allarme', 'Tipo de alarma');
INSERT INTO SampleTexts VALUES ('Alarm value', 'Seuil d''alarme', 'Grenzwert', 'Soglia di allarme', 'Valor de alarma');
INSERT INTO SampleTexts VALUES ('Alarms', 'Alarmes', 'Alarme', 'Allarmi', 'Alarmas');
INSERT INTO SampleTexts VALUES ('Apply 0 mV to the input terminals, then press Start Calibration.', 'Appliquez 0 mV aux bornes d''entrée, puis cliquez sur Lancer l''étalonnage.', 'Legen Sie 0 mV an die Eingangsklemmen an und klicken Sie dann auf Kalibrierung starten.', 'Applicare 0 mV ai morsetti d''ingresso, poi premere Avvia calibrazione.', 'Aplique 0 mV a los bornes de entrada y pulse Iniciar calibración.');
INSERT INTO SampleTexts VALUES ('Apply 50 mV to the input terminals, then press Start Calibration.', 'Appliquez 50 mV aux bornes d''entrée, puis cliquez sur Lancer l''étalonnage.', 'Legen Sie 50 mV an die Eingangsklemmen an und klicken Sie dann auf Kalibrierung starten.', 'Applicare 50 mV ai morsetti d''ingresso, poi premere Avvia calibrazione.', 'Aplique 50 mV a los bornes de entrada y pulse Iniciar calibración.');
INSERT INTO SampleTexts VALUES ('Ascii', 'Ascii', 'Ascii', 'Ascii', 'Ascii');
INSERT INTO SampleTexts VALUES ('Band of the input over which the output goes from 0 to 100 %', 'Plage d''entrée sur laquelle la sortie va de 0 à 100 %', 'Eingangsbereich, in dem der Ausgang von 0 auf 100 % geht', 'Banda d''ingresso in cui l''uscita va da 0 a 100 %', 'Banda de entrada en la que la salida va de 0 a 100 %');
INSERT INTO SampleTexts VALUES ('Baud Rate', 'Vitesse', 'Baudrate', 'Velocità', 'Velocidad');
INSERT INTO SampleTexts VALUES ('Baud rate', 'Vitesse', 'Baudrate', 'Velocità', 'Velocidad');
INSERT INTO SampleTexts VALUES ('Before a read or a send, connect the programming cable to the controller''s service port and switch the controller on.', 'Avant une lecture ou un envoi, raccordez le câble de programmation au port de service du régulateur et mettez le régulateur sous tension.', 'Schließen Sie vor dem Lesen oder Senden das Programmierkabel an die Service-Schnittstelle des Reglers an und schalten Sie den Regler ein.', 'Prima di una lettura o di un invio, collegare il cavo di programmazione alla porta di servizio del regolatore e accendere il regolatore.', 'Antes de leer o enviar, conecte el cable de programación al puerto de servicio del regulador y encienda el regulador.');
INSERT INTO SampleTexts VALUES ('Brightness of the front display', 'Luminosité de l''afficheur', 'Helligkeit der Frontanzeige', 'Luminosità del display frontale', 'Brillo de la pantalla frontal');
INSERT INTO SampleTexts VALUES ('Calibrate the input step by step with a calibrator on the input terminals. Press Next to begin.', 'Étalonnez l''entrée étape par étape avec un calibrateur raccordé aux bornes d''entrée. Cliquez sur Suivant pour commencer.', 'Kalibrieren Sie den Eingang Schritt für Schritt mit einem Kalibrator an den Eingangsklemmen. Klicken Sie auf Weiter, um zu beginnen.', 'Calibrare l''ingresso passo per passo con un calibratore sui morsetti d''ingresso. Premere Avanti per iniziare.', 'Calibre la entrada paso a paso con un calibrador en los bornes de entrada. Pulse Siguiente para empezar.');
INSERT INTO SampleTexts VALUES ('Calibration Status', 'État de l''étalonnage', 'Kalibrierstatus', 'Stato calibrazione', 'Estado de calibración');
INSERT INTO SampleTexts VALUES ('Choose how the controller drives its output to hold the setpoint.', 'Choisissez comment le régulateur pilote sa sortie pour tenir la consigne.', 'Wählen Sie, wie der Regler seinen Ausgang führt, um den Sollwert zu halten.', 'Scegliere come il regolatore comanda l''uscita per mantenere il setpoint.', 'Elija cómo el regulador maneja su salida para mantener la consigna.');
INSERT INTO SampleTexts VALUES ('Choose the sensor on the input and how its reading is scaled and filtered.', 'Choisissez le capteur raccordé à l''entrée, la mise à l''échelle et le filtrage de sa mesure.', 'Wählen Sie den Fühler am Eingang und wie sein Messwert skaliert und gefiltert wird.', 'Scegliere il sensore sull''ingresso e come la sua lettura viene scalata e filtrata.', 'Elija el sensor de la entrada y cómo se escala y filtra su lectura.');
INSERT INTO SampleTexts VALUES ('Choose what output 2 does and the limits of the output power.', 'Choisissez le rôle de la sortie 2 et les limites de la puissance de sortie.', 'Wählen Sie die Aufgabe von Ausgang 2 und die Grenzen der Stellgröße.', 'Scegliere la funzione dell''uscita 2 e i limiti della potenza d''uscita.', 'Elija la función de la salida 2 y los límites de la potencia de salida.');
INSERT INTO SampleTexts VALUES ('Choose when alarm 1 trips and whether it stays on until it is acknowledged.', 'Choisissez quand l''alarme 1 se déclenche et si elle reste active jusqu''à l''acquittement.', 'Wählen Sie, wann Alarm 1 auslöst und ob er bis zur Quittierung aktiv bleibt.', 'Scegliere quando scatta l''allarme 1 e se resta attivo fino alla tacitazione.', 'Elija cuándo se dispara la alarma 1 y si sigue activa hasta que se reconoce.');
INSERT INTO SampleTexts VALUES ('Choose when alarm 2 trips and whether it stays on until it is acknowledged.', 'Choisissez quand l''alarme 2 se déclenche et si elle reste active jusqu''à l''acquittement.', 'Wählen Sie, wann Alarm 2 auslöst und ob er bis zur Quittierung aktiv bleibt.', 'Scegliere quando scatta l''allarme 2 e se resta attivo fino alla tacitazione.', 'Elija cuándo se dispara la alarma 2 y si sigue activa hasta que se reconoce.');
INSERT INTO SampleTexts VALUES ('Cold Junction Comp.', 'Comp. soudure froide', 'Vergleichsstelle', 'Comp. giunto freddo', 'Comp. unión fría');
INSERT INTO SampleTexts VALUES ('Cold junction', 'Soudure froide', 'Vergleichsstelle', 'Giunto freddo', 'Unión fría');
INSERT INTO SampleTexts VALUES ('Communications', 'Communication', 'Kommunikation', 'Comunicazione', 'Comunicaciones');
INSERT INTO SampleTexts VALUES ('Connect the reference thermocouple at 0 °C, then press Start Calibration.', 'Raccordez le thermocouple de référence à 0 °C, puis cliquez sur Lancer l''étalonnage.', 'Schließen Sie das Referenzthermoelement bei 0 °C an und klicken Sie dann auf Kalibrierung starten.', 'Collegare la termocoppia di riferimento a 0 °C, poi premere Avvia calibrazione.', 'Conecte el termopar de referencia a 0 °C y pulse Iniciar calibración.');
INSERT INTO SampleTexts VALUES ('Control', 'Régulation', 'Regelung', 'Regolazione', 'Control');
INSERT INTO SampleTexts VALUES ('Control Action', 'Sens d''action', 'Wirkungsrichtung', 'Azione di controllo', 'Acción de control');
INSERT INTO SampleTexts VALUES ('Control Mode', 'Mode de régulation', 'Regelart', 'Modo di regolazione', 'Modo de control');
INSERT INTO SampleTexts VALUES ('Control action', 'Sens d''action', 'Wirkungsrichtung', 'Azione di controllo', 'Acción de control');
INSERT INTO SampleTexts VALUES ('Control mode', 'Mode de régulation', 'Regelart', 'Modo di regolazione', 'Modo de control');
INSERT INTO SampleTexts VALUES ('Cooling', 'Refroidissement', 'Kühlen', 'Raffreddamento', 'Refrigeración');
INSERT INTO SampleTexts VALUES ('Cycle time', 'Temps de cycle', 'Zykluszeit', 'Tempo di ciclo', 'Tiempo de ciclo');
INSERT INTO SampleTexts VALUES ('Decimal Point', 'Point décimal', 'Dezimalpunkt', 'Punto decimale', 'Punto decimal');
INSERT INTO SampleTexts VALUES ('Decimal places of a linear input', 'Décimales d''une entrée linéaire', 'Nachkommastellen eines linearen Eingangs', 'Decimali di un ingresso lineare', 'Decimales de una entrada lineal');
INSERT INTO SampleTexts VALUES ('Decimal point', 'Point décimal', 'Dezimalpunkt', 'Punto decimale', 'Punto decimal');
INSERT INTO SampleTexts VALUES ('Derivative Time', 'Temps de dérivée', 'Vorhaltzeit', 'Tempo derivativo', 'Tiempo derivativo');
INSERT INTO SampleTexts VALUES ('Derivative time', 'Temps de dérivée', 'Vorhaltzeit', 'Tempo derivativo', 'Tiempo derivativo');
INSERT INTO SampleTexts VALUES ('Deviation band', 'Bande d''écart', 'Abweichungsband', 'Banda di scostamento', 'Banda de desviación');
INSERT INTO SampleTexts VALUES ('Deviation high', 'Écart haut', 'Abweichung hoch', 'Scostamento alto', 'Desviación alta');
INSERT INTO SampleTexts VALUES ('Deviation low', 'Écart bas', 'Abweichung tief', 'Scostamento basso', 'Desviación baja');
INSERT INTO SampleTexts VALUES ('Device Address', 'Adresse de l''appareil', 'Geräteadresse', 'Indirizzo dispositivo', 'Dirección del equipo');
INSERT INTO SampleTexts VALUES ('Device address', 'Adresse de l''appareil', 'Geräteadresse', 'Indirizzo dispositivo', 'Dirección del equipo');
INSERT INTO SampleTexts VALUES ('Direct (cooling)', 'Directe (froid)', 'Direkt (Kühlen)', 'Diretta (raffreddamento)', 'Directa (frío)');
INSERT INTO SampleTexts VALUES ('Display', 'Affichage', 'Anzeige', 'Display', 'Pantalla');
INSERT INTO SampleTexts VALUES ('Display Brightness', 'Luminosité', 'Helligkeit', 'Luminosità', 'Brillo');
INSERT INTO SampleTexts VALUES ('Display Line 1', 'Ligne d''affichage 1', 'Anzeigezeile 1', 'Riga display 1', 'Línea de pantalla 1');
INSERT INTO SampleTexts VALUES ('Display Line 2', 'Ligne d''affichage 2', 'Anzeigezeile 2', 'Riga display 2', 'Línea de pantalla 2');
INSERT INTO SampleTexts VALUES ('Display Line 3', 'Ligne d''affichage 3', 'Anzeigezeile 3', 'Riga display 3', 'Línea de pantalla 3');
INSERT INTO SampleTexts VALUES ('Even', 'Even', 'Even', 'Even', 'Even');
INSERT INTO SampleTexts VALUES ('Filter and Offset', 'Filtre et décalage', 'Filter und Offset', 'Filtro e offset', 'Filtro y desplazamiento');
INSERT INTO SampleTexts VALUES ('Filter time', 'Temps de filtre', 'Filterzeit', 'Tempo filtro', 'Tiempo de filtro');
INSERT INTO SampleTexts VALUES ('Finished', 'Terminé', 'Fertig', 'Completato', 'Terminado');
INSERT INTO SampleTexts VALUES ('High', 'Élevée', 'Hoch', 'Alta', 'Alto');
INSERT INTO SampleTexts VALUES ('High limit', 'Limite haute', 'Obergrenze', 'Limite alto', 'Límite alto');
INSERT INTO SampleTexts VALUES ('High limit less low limit', 'Limite haute moins limite basse', 'Obergrenze minus Untergrenze', 'Limite alto meno limite basso', 'Límite alto menos límite bajo');
INSERT INTO SampleTexts VALUES ('Highest output power', 'Puissance de sortie maximale', 'Höchste Stellgröße', 'Potenza d''uscita massima', 'Potencia de salida máxima');
INSERT INTO SampleTexts VALUES ('Highest setpoint an operator can set', 'Consigne la plus haute qu''un opérateur peut régler', 'Höchster Sollwert, den ein Bediener einstellen kann', 'Setpoint più alto impostabile dall''operatore', 'Consigna más alta que puede ajustar un operador');
INSERT INTO SampleTexts VALUES ('Hold output', 'Sortie maintenue', 'Ausgang halten', 'Mantieni uscita', 'Mantener salida');
INSERT INTO SampleTexts VALUES ('How far the value must come back before the alarm clears', 'Retour nécessaire de la valeur avant la fin de l''alarme', 'So weit muss der Wert zurückgehen, bevor der Alarm endet', 'Di quanto deve rientrare il valore prima che l''allarme cessi', 'Cuánto debe volver el valor antes de que la alarma se borre');
INSERT INTO SampleTexts VALUES ('How the alarm compares the process value', 'Comment l''alarme compare la mesure', 'Wie der Alarm den Istwert vergleicht', 'Come l''allarme confronta il valore di processo', 'Cómo compara la alarma el valor de proceso');
INSERT INTO SampleTexts VALUES ('Hysteresis', 'Hystérésis', 'Hysterese', 'Isteresi', 'Histéresis');
INSERT INTO SampleTexts VALUES ('Inactive', 'Inactive', 'Inaktiv', 'Inattivo', 'Inactiva');
INSERT INTO SampleTexts VALUES ('Input', 'Entrée', 'Eingang', 'Ingresso', 'Entrada');
INSERT INTO SampleTexts VALUES ('Input Calibration', 'Étalonnage de l''entrée', 'Eingangskalibrierung', 'Calibrazione ingresso', 'Calibración de entrada');
INSERT INTO SampleTexts VALUES ('Input Filter Time', 'Temps de filtre d''entrée', 'Eingangsfilterzeit', 'Tempo filtro ingresso', 'Tiempo filtro entrada');
INSERT INTO SampleTexts VALUES ('Input Range', 'Type d''entrée', 'Eingangsbereich', 'Campo d''ingresso', 'Rango de entrada');
INSERT INTO SampleTexts VALUES ('Input and Control', 'Entrée et régulation', 'Eingang und Regelung', 'Ingresso e regolazione', 'Entrada y control');
INSERT INTO SampleTexts VALUES ('Input range', 'Type d''entrée', 'Eingangsbereich', 'Campo d''ingresso', 'Rango de entrada');
INSERT INTO SampleTexts VALUES ('Integral Time', 'Temps d''intégrale', 'Nachstellzeit', 'Tempo integrale', 'Tiempo integral');
INSERT INTO SampleTexts VALUES ('Integral time', 'Temps d''intégrale', 'Nachstellzeit', 'Tempo integrale', 'Tiempo integral');
INSERT INTO SampleTexts VALUES ('Introduction', 'Introduction', 'Einführung', 'Introduzione', 'Introducción');
INSERT INTO SampleTexts VALUES ('Keypad Lock', 'Verrouillage clavier', 'Tastensperre', 'Blocco tastiera', 'Bloqueo de teclado');
INSERT INTO SampleTexts VALUES ('Latch', 'Mémorisation', 'Speicherung', 'Memoria', 'Memoria');
INSERT INTO SampleTexts VALUES ('Latched', 'Mémorisée', 'Gespeichert', 'Memorizzato', 'Memorizada');
INSERT INTO SampleTexts VALUES ('Locked', 'Verrouillé', 'Gesperrt', 'Bloccata', 'Bloqueado');
INSERT INTO SampleTexts VALUES ('Low', 'Faible', 'Niedrig', 'Bassa', 'Bajo');
INSERT INTO SampleTexts VALUES ('Low limit', 'Limite basse', 'Untergrenze', 'Limite basso', 'Límite bajo');
INSERT INTO SampleTexts VALUES ('Lowest output power', 'Puissance de sortie minimale', 'Niedrigste Stellgröße', 'Potenza d''uscita minima', 'Potencia de salida mínima');
INSERT INTO SampleTexts VALUES ('Lowest setpoint an operator can set', 'Consigne la plus basse qu''un opérateur peut régler', 'Niedrigster Sollwert, den ein Bediener einstellen kann', 'Setpoint più basso impostabile dall''operatore', 'Consigna más baja que puede ajustar un operador');
INSERT INTO SampleTexts VALUES ('Medium', 'Moyenne', 'Mittel', 'Media', 'Medio');
INSERT INTO SampleTexts VALUES ('Modbus', 'Modbus', 'Modbus', 'Modbus', 'Modbus');
INSERT INTO SampleTexts VALUES ('None', 'None', 'None', 'None', 'None');
INSERT INTO SampleTexts VALUES ('Not fitted', 'Non équipée', 'Nicht bestückt', 'Non montata', 'No instalada');
INSERT INTO SampleTexts VALUES ('Not latched', 'Non mémorisée', 'Nicht gespeichert', 'Non memorizzato', 'No memorizada');
INSERT INTO SampleTexts VALUES ('Odd', 'Odd', 'Odd', 'Odd', 'Odd');
INSERT INTO SampleTexts VALUES ('Off', 'Arrêt', 'Aus', 'Off', 'Apagado');
INSERT INTO SampleTexts VALUES ('Off only with an external reference junction', 'Arrêt seulement avec une soudure froide externe', 'Aus nur mit externer Vergleichsstelle', 'Off solo con giunto di riferimento esterno', 'Apagado solo con unión de referencia externa');
INSERT INTO SampleTexts VALUES ('Offset', 'Décalage', 'Offset', 'Offset', 'Desplazamiento');
INSERT INTO SampleTexts VALUES ('On', 'Marche', 'Ein', 'On', 'Encendido');
INSERT INTO SampleTexts VALUES ('On sensor break', 'Sur rupture capteur', 'Bei Fühlerbruch', 'Su rottura sensore', 'Con rotura de sensor');
INSERT INTO SampleTexts VALUES ('On while alarm 1 is tripped', 'Active tant que l''alarme 1 est déclenchée', 'Ein, solange Alarm 1 ausgelöst ist', 'On finché l''allarme 1 è scattato', 'Activa mientras la alarma 1 está disparada');
INSERT INTO SampleTexts VALUES ('On while alarm 2 is tripped', 'Active tant que l''alarme 2 est déclenchée', 'Ein, solange Alarm 2 ausgelöst ist', 'On finché l''allarme 2 è scattato', 'Activa mientras la alarma 2 está disparada');
INSERT INTO SampleTexts VALUES ('On while the input is open', 'Active tant que l''entrée est ouverte', 'Ein, solange der Eingang offen ist', 'On finché l''ingresso è aperto', 'Activa mientras la entrada está abierta');
INSERT INTO SampleTexts VALUES ('On/Off', 'Tout ou rien', 'Zweipunkt', 'On/Off', 'Todo/nada');
INSERT INTO SampleTexts VALUES ('On/Off Hysteresis', 'Hystérésis tout ou rien', 'Schaltdifferenz', 'Isteresi On/Off', 'Histéresis todo/nada');
INSERT INTO SampleTexts VALUES ('Output 0 %', 'Sortie 0 %', 'Ausgang 0 %', 'Uscita 0 %', 'Salida 0 %');
INSERT INTO SampleTexts VALUES ('Output 1 Type', 'Type sortie 1', 'Typ Ausgang 1', 'Tipo uscita 1', 'Tipo salida 1');
INSERT INTO SampleTexts VALUES ('Output 100 %', 'Sortie 100 %', 'Ausgang 100 %', 'Uscita 100 %', 'Salida 100 %');
INSERT INTO SampleTexts VALUES ('Output 2 Type', 'Type sortie 2', 'Typ Ausgang 2', 'Tipo uscita 2', 'Tipo salida 2');
INSERT INTO SampleTexts VALUES ('Output 2 Use', 'Fonction sortie 2', 'Funktion Ausgang 2', 'Funzione uscita 2', 'Función salida 2');
INSERT INTO SampleTexts VALUES ('Output 2 use', 'Fonction sortie 2', 'Funktion Ausgang 2', 'Funzione uscita 2', 'Función salida 2');
INSERT INTO SampleTexts VALUES ('Output Cycle Time', 'Temps de cycle sortie', 'Zykluszeit Ausgang', 'Tempo di ciclo uscita', 'Tiempo de ciclo salida');
INSERT INTO SampleTexts VALUES ('Output High Limit', 'Limite haute sortie', 'Stellgrad max.', 'Limite alto uscita', 'Límite alto salida');
INSERT INTO SampleTexts VALUES ('Output Low Limit', 'Limite basse sortie', 'Stellgrad min.', 'Limite basso uscita', 'Límite bajo salida');
INSERT INTO SampleTexts VALUES ('Output Power', 'Puissance de sortie', 'Stellgrad', 'Potenza d''uscita', 'Potencia de salida');
INSERT INTO SampleTexts VALUES ('Output high limit', 'Limite haute sortie', 'Stellgrad max.', 'Limite alto uscita', 'Límite alto salida');
INSERT INTO SampleTexts VALUES ('Output low limit', 'Limite basse sortie', 'Stellgrad min.', 'Limite basso uscita', 'Límite bajo salida');
INSERT INTO SampleTexts VALUES ('Outputs', 'Sorties', 'Ausgänge', 'Uscite', 'Salidas');
INSERT INTO SampleTexts VALUES ('Outputs and Communications', 'Sorties et communication', 'Ausgänge und Kommunikation', 'Uscite e comunicazione', 'Salidas y comunicaciones');
INSERT INTO SampleTexts VALUES ('PID', 'PID', 'PID', 'PID', 'PID');
INSERT INTO SampleTexts VALUES ('PID or on/off control', 'Régulation PID ou tout ou rien', 'PID- oder Zweipunktregelung', 'Regolazione PID o on/off', 'Control PID o todo/nada');
INSERT INTO SampleTexts VALUES ('Parity', 'Parité', 'Parität', 'Parità', 'Paridad');
INSERT INTO SampleTexts VALUES ('Parity of the serial line', 'Parité de la liaison série', 'Parität der seriellen Leitung', 'Parità della linea seriale', 'Paridad de la línea serie');
INSERT INTO SampleTexts VALUES ('Process Value', 'Mesure', 'Istwert', 'Valore di processo', 'Valor de proceso');
INSERT INTO SampleTexts VALUES ('Process Value Offset', 'Décalage de la mesure', 'Istwert-Offset', 'Offset valore processo', 'Offset de la medida');
INSERT INTO SampleTexts VALUES ('Process high', 'Mesure haute', 'Istwert hoch', 'Processo alto', 'Proceso alto');
INSERT INTO SampleTexts VALUES ('Process low', 'Mesure basse', 'Istwert tief', 'Processo basso', 'Proceso bajo');
INSERT INTO SampleTexts VALUES ('Proportional Band', 'Bande proportionnelle', 'Proportionalband', 'Banda proporzionale', 'Banda proporcional');
INSERT INTO SampleTexts VALUES ('Proportional band', 'Bande proportionnelle', 'Proportionalband', 'Banda proporzionale', 'Banda proporcional');
INSERT INTO SampleTexts VALUES ('Protocol', 'Protocole', 'Protokoll', 'Protocollo', 'Protocolo');
INSERT INTO SampleTexts VALUES ('Pt100 -199.9..800.0 °C', 'Pt100 -199.9..800.0 °C', 'Pt100 -199.9..800.0 °C', 'Pt100 -199.9..800.0 °C', 'Pt100 -199.9..800.0 °C');
INSERT INTO SampleTexts VALUES ('Ramp rate', 'Vitesse de rampe', 'Rampensteigung', 'Velocità rampa', 'Velocidad de rampa');
INSERT INTO SampleTexts VALUES ('Range and Scale', 'Type et échelle', 'Bereich und Skalierung', 'Campo e scala', 'Rango y escala');
INSERT INTO SampleTexts VALUES ('Reading at the bottom of a linear input', 'Valeur affichée au bas d''une entrée linéaire', 'Anzeige am Anfang eines linearen Eingangs', 'Lettura all''inizio di un ingresso lineare', 'Lectura al inicio de una entrada lineal');
INSERT INTO SampleTexts VALUES ('Reading at the top of a linear input', 'Valeur affichée en haut d''une entrée linéaire', 'Anzeige am Ende eines linearen Eingangs', 'Lettura alla fine di un ingresso lineare', 'Lectura al final de una entrada lineal');
INSERT INTO SampleTexts VALUES ('Relay', 'Relais', 'Relais', 'Relè', 'Relé');
INSERT INTO SampleTexts VALUES ('Reverse (heating)', 'Inverse (chaud)', 'Invers (Heizen)', 'Inversa (riscaldamento)', 'Inversa (calor)');
INSERT INTO SampleTexts VALUES ('Reverse for heating, direct for cooling', 'Inverse pour chauffer, directe pour refroidir', 'Invers zum Heizen, direkt zum Kühlen', 'Inversa per riscaldare, diretta per raffreddare', 'Inversa para calentar, directa para enfriar');
INSERT INTO SampleTexts VALUES ('SSR drive', 'Commande SSR', 'SSR-Ansteuerung', 'Comando SSR', 'Mando SSR');
INSERT INTO SampleTexts VALUES ('Scale Maximum', 'Échelle maximale', 'Skalierung Ende', 'Scala massima', 'Escala máxima');
INSERT INTO SampleTexts VALUES ('Scale Minimum', 'Échelle minimale', 'Skalierung Anfang', 'Scala minima', 'Escala mínima');
INSERT INTO SampleTexts VALUES ('Scale maximum', 'Échelle maximale', 'Skalierung Ende', 'Scala massima', 'Escala máxima');
INSERT INTO SampleTexts VALUES ('Scale minimum', 'Échelle minimale', 'Skalierung Anfang', 'Scala minima', 'Escala mínima');
INSERT INTO SampleTexts VALUES ('Self-Tune', 'Autoréglage', 'Selbstoptimierung', 'Autotaratura', 'Autoajuste');
INSERT INTO SampleTexts VALUES ('Self-tune', 'Autoréglage', 'Selbstoptimierung', 'Autotaratura', 'Autoajuste');
INSERT INTO SampleTexts VALUES ('Sensor Break', 'Rupture capteur', 'Fühlerbruch', 'Rottura sensore', 'Rotura de sensor');
INSERT INTO SampleTexts VALUES ('Sensor Break Output', 'Sortie sur rupture', 'Ausgang Fühlerbruch', 'Uscita su rottura', 'Salida con rotura');
INSERT INTO SampleTexts VALUES ('Sensor OK', 'Capteur correct', 'Fühler in Ordnung', 'Sensore OK', 'Sensor correcto');
INSERT INTO SampleTexts VALUES ('Sensor open', 'Capteur ouvert', 'Fühler offen', 'Sensore aperto', 'Sensor abierto');
INSERT INTO SampleTexts VALUES ('Set the controller''s address and line. The new settings apply after the send.', 'Réglez l''adresse et la liaison du régulateur. Les nouveaux réglages s''appliquent après l''envoi.', 'Stellen Sie Adresse und Leitung des Reglers ein. Die neuen Einstellungen gelten nach dem Senden.', 'Impostare indirizzo e linea del regolatore. Le nuove impostazioni valgono dopo l''invio.', 'Ajuste la dirección y la línea del regulador. Los nuevos ajustes se aplican tras el envío.');
INSERT INTO SampleTexts VALUES ('Set the setpoints and the limits an operator can set them within.', 'Réglez les consignes et les limites dans lesquelles un opérateur peut les régler.', 'Stellen Sie die Sollwerte und die Grenzen ein, in denen ein Bediener sie ändern kann.', 'Impostare i setpoint e i limiti entro cui l''operatore può modificarli.', 'Ajuste las consignas y los límites dentro de los que un operador puede cambiarlas.');
INSERT INTO SampleTexts VALUES ('Setpoint 1', 'Consigne 1', 'Sollwert 1', 'Setpoint 1', 'Consigna 1');
INSERT INTO SampleTexts VALUES ('Setpoint 2', 'Consigne 2', 'Sollwert 2', 'Setpoint 2', 'Consigna 2');
INSERT INTO SampleTexts VALUES ('Setpoint High Limit', 'Limite haute consigne', 'Sollwert-Obergrenze', 'Limite alto setpoint', 'Límite alto consigna');
INSERT INTO SampleTexts VALUES ('Setpoint Low Limit', 'Limite basse consigne', 'Sollwert-Untergrenze', 'Limite basso setpoint', 'Límite bajo consigna');
INSERT INTO SampleTexts VALUES ('Setpoint Ramp Rate', 'Rampe de consigne', 'Sollwertrampe', 'Rampa setpoint', 'Rampa de consigna');
INSERT INTO SampleTexts VALUES ('Setpoint Select', 'Choix de consigne', 'Sollwertauswahl', 'Selezione setpoint', 'Selección de consigna');
INSERT INTO SampleTexts VALUES ('Setpoint Span', 'Étendue de consigne', 'Sollwertspanne', 'Ampiezza setpoint', 'Amplitud de consigna');
INSERT INTO SampleTexts VALUES ('Setpoint in use', 'Consigne active', 'Aktiver Sollwert', 'Setpoint attivo', 'Consigna activa');
INSERT INTO SampleTexts VALUES ('Setpoints', 'Consignes', 'Sollwerte', 'Setpoint', 'Consignas');
INSERT INTO SampleTexts VALUES ('Setup Wizard', 'Assistant de configuration', 'Einrichtungsassistent', 'Procedura di configurazione', 'Asistente de configuración');
INSERT INTO SampleTexts VALUES ('Smooths a noisy input', 'Lisse une entrée bruitée', 'Glättet einen unruhigen Eingang', 'Leviga un ingresso disturbato', 'Suaviza una entrada con ruido');
INSERT INTO SampleTexts VALUES ('Span', 'Pleine échelle', 'Spanne', 'Fondo scala', 'Fondo de escala');
INSERT INTO SampleTexts VALUES ('Speed of the serial line', 'Vitesse de la liaison série', 'Geschwindigkeit der seriellen Leitung', 'Velocità della linea seriale', 'Velocidad de la línea serie');
INSERT INTO SampleTexts VALUES ('Status', 'État', 'Status', 'Stato', 'Estado');
INSERT INTO SampleTexts VALUES ('Status Word', 'Mot d''état', 'Statuswort', 'Parola di stato', 'Palabra de estado');
INSERT INTO SampleTexts VALUES ('Switching band of on/off control', 'Bande de commutation en tout ou rien', 'Schaltdifferenz der Zweipunktregelung', 'Banda di commutazione on/off', 'Banda de conmutación todo/nada');
INSERT INTO SampleTexts VALUES ('Switching period of a time-proportioned output', 'Période de commutation d''une sortie à temps proportionnel', 'Schaltperiode eines taktenden Ausgangs', 'Periodo di commutazione di un''uscita a tempo proporzionale', 'Periodo de conmutación de una salida de tiempo proporcional');
INSERT INTO SampleTexts VALUES ('The alarms are set up. Send the recipe to the controller to use them.', 'Les alarmes sont configurées. Envoyez la recette au régulateur pour les utiliser.', 'Die Alarme sind eingerichtet. Senden Sie das Rezept an den Regler, um sie zu verwenden.', 'Gli allarmi sono configurati. Inviare la ricetta al regolatore per usarli.', 'Las alarmas están configuradas. Envíe la receta al regulador para usarlas.');
INSERT INTO SampleTexts VALUES ('The controller''s address on the line', 'Adresse du régulateur sur la liaison', 'Adresse des Reglers auf der Leitung', 'Indirizzo del regolatore sulla linea', 'Dirección del regulador en la línea');
INSERT INTO SampleTexts VALUES ('The input and control settings are complete. Send the recipe to the controller to use them.', 'Les réglages de l''entrée et de la régulation sont terminés. Envoyez la recette au régulateur pour les utiliser.', 'Die Einstellungen für Eingang und Regelung sind vollständig. Senden Sie das Rezept an den Regler, um sie zu verwenden.', 'Le impostazioni di ingresso e regolazione sono complete. Inviare la ricetta al regolatore per usarle.', 'Los ajustes de entrada y control están completos. Envíe la receta al regulador para usarlos.');
INSERT INTO SampleTexts VALUES ('The input is calibrated.', 'L''entrée est étalonnée.', 'Der Eingang ist kalibriert.', 'L''ingresso è calibrato.', 'La entrada está calibrada.');
INSERT INTO SampleTexts VALUES ('The measured value', 'La valeur mesurée', 'Der gemessene Wert', 'Il valore misurato', 'El valor medido');
INSERT INTO SampleTexts VALUES ('The output module fitted in slot 1', 'Module de sortie monté à l''emplacement 1', 'Das Ausgangsmodul in Steckplatz 1', 'Il modulo d''uscita nello slot 1', 'El módulo de salida del zócalo 1');
INSERT INTO SampleTexts VALUES ('The output module fitted in slot 2', 'Module de sortie monté à l''emplacement 2', 'Das Ausgangsmodul in Steckplatz 2', 'Il modulo d''uscita nello slot 2', 'El módulo de salida del zócalo 2');
INSERT INTO SampleTexts VALUES ('The output the controller gives now', 'La sortie actuelle du régulateur', 'Der aktuelle Stellgrad des Reglers', 'L''uscita attuale del regolatore', 'La salida actual del regulador');
INSERT INTO SampleTexts VALUES ('The outputs and the line are set up. Send the recipe to the controller to use them.', 'Les sorties et la liaison sont configurées. Envoyez la recette au régulateur pour les utiliser.', 'Ausgänge und Leitung sind eingerichtet. Senden Sie das Rezept an den Regler, um sie zu verwenden.', 'Uscite e linea sono configurate. Inviare la ricetta al regolatore per usarle.', 'Las salidas y la línea están configuradas. Envíe la receta al regulador para usarlas.');
INSERT INTO SampleTexts VALUES ('The protocol the controller speaks after a send', 'Protocole du régulateur après un envoi', 'Protokoll des Reglers nach dem Senden', 'Protocollo del regolatore dopo un invio', 'Protocolo del regulador tras un envío');
INSERT INTO SampleTexts VALUES ('The second setpoint, chosen by Setpoint Select', 'La deuxième consigne, choisie par Choix de consigne', 'Der zweite Sollwert, gewählt mit Sollwertauswahl', 'Il secondo setpoint, scelto con Selezione setpoint', 'La segunda consigna, elegida con Selección de consigna');
INSERT INTO SampleTexts VALUES ('The sensor connected to the input', 'Le capteur raccordé à l''entrée', 'Der Fühler am Eingang', 'Il sensore collegato all''ingresso', 'El sensor conectado a la entrada');
INSERT INTO SampleTexts VALUES ('The setpoint in use', 'La consigne active', 'Der aktive Sollwert', 'Il setpoint attivo', 'La consigna activa');
INSERT INTO SampleTexts VALUES ('The setpoint the controller works to, ramp included', 'Consigne suivie par le régulateur, rampe comprise', 'Sollwert, auf den der Regler regelt, mit Rampe', 'Setpoint seguito dal regolatore, rampa inclusa', 'Consigna que sigue el regulador, rampa incluida');
INSERT INTO SampleTexts VALUES ('The temperature to hold', 'La température à tenir', 'Die zu haltende Temperatur', 'La temperatura da mantenere', 'La temperatura a mantener');
INSERT INTO SampleTexts VALUES ('The value at which the alarm trips', 'Valeur de déclenchement de l''alarme', 'Wert, bei dem der Alarm auslöst', 'Valore a cui scatta l''allarme', 'Valor al que se dispara la alarma');
INSERT INTO SampleTexts VALUES ('Thermocouple J °C', 'Thermocouple J °C', 'Thermoelement J °C', 'Termocoppia J °C', 'Termopar J °C');
INSERT INTO SampleTexts VALUES ('Thermocouple K °C', 'Thermocouple K °C', 'Thermoelement K °C', 'Termocoppia K °C', 'Termopar K °C');
INSERT INTO SampleTexts VALUES ('Thermocouple T °C', 'Thermocouple T °C', 'Thermoelement T °C', 'Termocoppia T °C', 'Termopar T °C');
INSERT INTO SampleTexts VALUES ('This wizard sets up the input, the control and the setpoints of the controller. Press Next to begin.', 'Cet assistant configure l''entrée, la régulation et les consignes du régulateur. Cliquez sur Suivant pour commencer.', 'Dieser Assistent richtet Eingang, Regelung und Sollwerte des Reglers ein. Klicken Sie auf Weiter, um zu beginnen.', 'Questa procedura configura ingresso, regolazione e setpoint del regolatore. Premere Avanti per iniziare.', 'Este asistente configura la entrada, el control y las consignas del regulador. Pulse Siguiente para empezar.');
INSERT INTO SampleTexts VALUES ('This wizard sets up the outputs and the serial line of the controller. Press Next to begin.', 'Cet assistant configure les sorties et la liaison série du régulateur. Cliquez sur Suivant pour commencer.', 'Dieser Assistent richtet die Ausgänge und die serielle Leitung des Reglers ein. Klicken Sie auf Weiter, um zu beginnen.', 'Questa procedura configura le uscite e la linea seriale del regolatore. Premere Avanti per iniziare.', 'Este asistente configura las salidas y la línea serie del regulador. Pulse Siguiente para empezar.');
INSERT INTO SampleTexts VALUES ('This wizard sets up the two alarms of the controller. Press Next to begin.', 'Cet assistant configure les deux alarmes du régulateur. Cliquez sur Suivant pour commencer.', 'Dieser Assistent richtet die beiden Alarme des Reglers ein. Klicken Sie auf Weiter, um zu beginnen.', 'Questa procedura configura i due allarmi del regolatore. Premere Avanti per iniziare.', 'Este asistente configura las dos alarmas del regulador. Pulse Siguiente para empezar.');
INSERT INTO SampleTexts VALUES ('Tunes the PID terms at the next start', 'Règle les termes PID au prochain démarrage', 'Optimiert die PID-Parameter beim nächsten Start', 'Tara i termini PID al prossimo avvio', 'Ajusta los términos PID en el próximo arranque');
INSERT INTO SampleTexts VALUES ('Tuning', 'Réglage', 'Optimierung', 'Taratura', 'Ajuste');
INSERT INTO SampleTexts VALUES ('Unlocked', 'Déverrouillé', 'Frei', 'Sbloccata', 'Desbloqueado');
INSERT INTO SampleTexts VALUES ('What output 2 switches', 'Ce que commute la sortie 2', 'Was Ausgang 2 schaltet', 'Cosa commuta l''uscita 2', 'Qué conmuta la salida 2');
INSERT INTO SampleTexts VALUES ('What the output does when the sensor breaks', 'Comportement de la sortie sur rupture capteur', 'Verhalten des Ausgangs bei Fühlerbruch', 'Comportamento dell''uscita su rottura sensore', 'Qué hace la salida si se rompe el sensor');
INSERT INTO SampleTexts VALUES ('Working Setpoint', 'Consigne de travail', 'Arbeitssollwert', 'Setpoint operativo', 'Consigna de trabajo');
INSERT INTO SampleTexts VALUES ('X.XXX', 'X.XXX', 'X.XXX', 'X.XXX', 'X.XXX');
INSERT INTO SampleTexts VALUES ('XX.XX', 'XX.XX', 'XX.XX', 'XX.XX', 'XX.XX');
INSERT INTO SampleTexts VALUES ('XXX.X', 'XXX.X', 'XXX.X', 'XXX.X', 'XXX.X');
INSERT INTO SampleTexts VALUES ('XXXX', 'XXXX', 'XXXX', 'XXXX', 'XXXX');
INSERT INTO SampleTexts VALUES ('Zero', 'Zéro', 'Nullpunkt', 'Zero', 'Cero');

-- Every shown text, numbers and empty texts left out.
CREATE TABLE ShownTexts AS SELECT Text FROM (
  SELECT "DisplayText" AS Text FROM "Smp200_PAR_ExpertCategory"
  UNION SELECT "ParameterName" AS Text FROM "Smp200_PAR_BaseParameter"
  UNION SELECT "ScreenText" AS Text FROM "Smp200_PAR_BaseParameter"
  UNION SELECT "ScreenHint" AS Text FROM "Smp200_PAR_BaseParameter"
  UNION SELECT "ScreenText" AS Text FROM "Smp200_DAT_BaseParameter"
  UNION SELECT "ItemValue" AS Text FROM "Smp200_GEN_General" WHERE "ItemName" = 'WARNING'
  UNION SELECT "WizardName" AS Text FROM "Smp200_WIZ_Menu"
  UNION SELECT "TopBarText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "HeadingText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "DescriptionText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemOneText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemOneHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemTwoText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemTwoHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemThreeText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemThreeHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemFourText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemFourHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemFiveText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemFiveHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemSixText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemSixHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemSevenText" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ItemSevenHint" AS Text FROM "Smp200_WIZ_Screens"
  UNION SELECT "ParameterName" AS Text FROM "Smp200_OPD_BaseParameter")
  WHERE Text <> '' AND CAST(Text AS INTEGER) || '' <> Text AND CAST(Text AS REAL) || '' <> Text;
SELECT 'Sample driver text without translation: ' || Text FROM ShownTexts
  WHERE Text NOT IN (SELECT EN FROM SampleTexts);
CREATE TABLE UntranslatedText (Text TEXT CHECK (Text IS NULL));
INSERT INTO UntranslatedText SELECT Text FROM ShownTexts WHERE Text NOT IN (SELECT EN FROM SampleTexts);

UPDATE "Smp200_PAR_ExpertCategory" SET "DisplayText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "DisplayText")
  WHERE "DisplayText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_PAR_BaseParameter" SET "ParameterName" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ParameterName")
  WHERE "ParameterName" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_PAR_BaseParameter" SET "ScreenText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ScreenText")
  WHERE "ScreenText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_PAR_BaseParameter" SET "ScreenHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ScreenHint")
  WHERE "ScreenHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_DAT_BaseParameter" SET "ScreenText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ScreenText")
  WHERE "ScreenText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_GEN_General" SET "ItemValue" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemValue")
  WHERE "ItemName" = 'WARNING' AND "ItemValue" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Menu" SET "WizardName" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "WizardName")
  WHERE "WizardName" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "TopBarText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "TopBarText")
  WHERE "TopBarText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "HeadingText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "HeadingText")
  WHERE "HeadingText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "DescriptionText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "DescriptionText")
  WHERE "DescriptionText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemOneText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemOneText")
  WHERE "ItemOneText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemOneHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemOneHint")
  WHERE "ItemOneHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemTwoText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemTwoText")
  WHERE "ItemTwoText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemTwoHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemTwoHint")
  WHERE "ItemTwoHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemThreeText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemThreeText")
  WHERE "ItemThreeText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemThreeHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemThreeHint")
  WHERE "ItemThreeHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemFourText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemFourText")
  WHERE "ItemFourText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemFourHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemFourHint")
  WHERE "ItemFourHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemFiveText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemFiveText")
  WHERE "ItemFiveText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemFiveHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemFiveHint")
  WHERE "ItemFiveHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemSixText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemSixText")
  WHERE "ItemSixText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemSixHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemSixHint")
  WHERE "ItemSixHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemSevenText" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemSevenText")
  WHERE "ItemSevenText" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_WIZ_Screens" SET "ItemSevenHint" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ItemSevenHint")
  WHERE "ItemSevenHint" IN (SELECT EN FROM SampleTexts);
UPDATE "Smp200_OPD_BaseParameter" SET "ParameterName" = (SELECT @TEXT_COLUMN@ FROM SampleTexts WHERE EN = "ParameterName")
  WHERE "ParameterName" IN (SELECT EN FROM SampleTexts);
DROP TABLE UntranslatedText;
DROP TABLE ShownTexts;
DROP TABLE SampleTexts;
COMMIT;
VACUUM;
