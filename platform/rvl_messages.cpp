/*
 * Holds the on-screen texts for disc, remote and USB camera trouble, and picks the language to
 * show them in. eGetLanguage turns two console settings into an index from 0 to 8, and each table
 * has nine entries in that same order: Spanish, English, French, Italian, German and Dutch for the
 * European formats, then Spanish, English and French for the others. A change to the order or
 * number of languages therefore has to be made in the function and in every table together. The
 * game name is kept apart as a copy, so the tables stay constant.
 */
#include <cstdio>

#include "platform/rvl_screen.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"

// The system messages: Windows-1252 texts, one per message language.

char RVL_Messages::ms_szGameName[256] = "";

// The message language from the console's language setting and TV format: the European formats
// (PAL, EuRGB60) have six languages, the others three.
int RVL_Messages::eGetLanguage() {
    const u8 ucLanguage = SCGetLanguage();
    const u32 uiFormat = VIGetTvFormat();
    // The format is tested first because the same language has a different index in each group:
    // French gives 2 under PAL and 8 under a format outside this test.
    if (uiFormat == VI_PAL || uiFormat == VI_EURGB60) {
        switch (ucLanguage) {
            case SC_LANG_SPANISH: return 0;
            case SC_LANG_FRENCH: return 2;
            case SC_LANG_ITALIAN: return 3;
            case SC_LANG_GERMAN: return 4;
            case SC_LANG_DUTCH: return 5;
            // English also stands in for a language without a case of its own, so the result is a
            // valid table index whatever the setting holds.
            default: return 1;
        }
    }
    // Italian, German and Dutch have no entry in this group. German, which gives 4 under PAL,
    // matches neither test here and ends as 7, English.
    if (ucLanguage == SC_LANG_SPANISH) return 6;
    if (ucLanguage == SC_LANG_FRENCH) return 8;
    return 7;
}

// A longer name is cut to 255 characters.
void RVL_Messages::RegisterGameName(const char* szName) {
    // The name goes in as an argument and not as the format, so a percent sign in it is copied as
    // it stands. Null is stored as an empty name. The text is copied, so the caller's string need
    // not outlive the call.
    std::snprintf(ms_szGameName, sizeof ms_szGameName, "%s", szName ? szName : "");
}

// Each entry has exactly one %s, so whoever formats it must supply one string. Translations may
// move the %s to suit their grammar, as the Dutch one does by putting a word after it, but must
// not add a second. With the name "ABC", entry 1 becomes three lines: "Please insert the", "ABC"
// and "Disc."
const char* const RVL_Messages::ms_szDvdNoDisc[9] = {
    "Inserta el disco de\n%s.",
    "Please insert the\n%s\nDisc.",
    "Veuillez ins\xE9rer le disque\n%s.",
    "Inserisci il disco di\n%s.",
    "Bitte schiebe die\n%s-Disc ein.",
    "Voer de disk van\n%s\nin.",
    "Por favor, inserta el disco\n%s",
    "Please insert the\n%s\ndisc.",
    "Veuillez ins\xE9rer le disque\n%s.",
};
// The texts equal those of ms_szDvdNoDisc entry for entry, but the table is separate, so a change
// of wording meant for both cases has to be made twice. The rule of one %s per entry holds here
// too.
const char* const RVL_Messages::ms_szDvdWrongDisc[9] = {
    "Inserta el disco de\n%s.",
    "Please insert the\n%s\nDisc.",
    "Veuillez ins\xE9rer le disque\n%s.",
    "Inserisci il disco di\n%s.",
    "Bitte schiebe die\n%s-Disc ein.",
    "Voer de disk van\n%s\nin.",
    "Por favor, inserta el disco\n%s",
    "Please insert the\n%s\ndisc.",
    "Veuillez ins\xE9rer le disque\n%s.",
};
// These texts take no argument. Some literals are split in two after an escape because a
// hexadecimal escape takes in every hex digit that follows: in "r\xE9" "f\xE9rer" the letter f
// would otherwise be read as part of the first escape. No split is needed before a letter such as
// r.
const char* const RVL_Messages::ms_szDvdRetry[9] = {
    "No se puede leer el disco.\nConsulta el manual de instrucciones de\nla consola para obtener m\xE1s informaci\xF3n.",
    "The Disc could not be read.\nPlease refer to the console's Operations Manual\nfor details.",
    "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9rer au mode d'emploi\nde la console pour plus de d\xE9tails.",
    "Impossibile leggere il disco.\nPer maggiori informazioni, consulta il\nmanuale di istruzioni della console.",
    "Diese Disc kann nicht gelesen werden.\nBitte lies die Konsolen-Bedienungsanleitung,\num weitere Informationen zu erhalten.",
    "De disk kan niet worden gelezen.\nLees de systeemhandleiding voor meer informatie.",
    "No se puede leer el disco.\nConsulta el manual de operaciones de la\nconsola para obtener m\xE1s informaci\xF3n.",
    "The disc could not be read.\nRefer to the console's Operations Manual\nfor details.",
    "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9rer au Mode d'emploi\nde la console pour plus de d\xE9tails.",
};
// The line breaks are part of the text and fixed by hand, four or five lines per entry, so a
// reworded message needs its breaks placed again. The German text is split after \xFC because the
// next letter, c, is a hex digit.
const char* const RVL_Messages::ms_szDvdFatal[9] = {
    "Se ha producido un error.\nPulsa el Bot\xF3n EJECT, extrae el disco y\napaga la consola. Consulta el manual de\ninstrucciones de la consola para\nobtener m\xE1s informaci\xF3n.",
    "An error has occurred.\nPress the EJECT Button, remove the Disc,\nand turn off the power to the console.\nPlease refer to its Operations Manual for details.",
    "Une erreur est survenue.\nAppuyez sur le bouton EJECT, retirez le disque\net \xE9teignez la console. Veuillez vous r\xE9" "f\xE9rer\nau mode d'emploi de la console pour plus de d\xE9tails.",
    "Si \xE8 verificato un errore.\nPremi il pulsante EJECT, estrai il disco e\nspegni la console. Per maggiori informazioni, consulta\nil manuale di istruzioni della console.",
    "Ein Fehler ist aufgetreten.\nDr\xFC" "cke den Ausgabeknopf,\nentnimm die Disc und schalte die Konsole aus.\nBitte lies die Konsolen-Bedienungsanleitung,\num weitere Informationen zu erhalten.",
    "Er is een fout opgetreden.\nDruk op de EJECT-knop, verwijder de disk\nen zet het systeem uit.\nLees de systeemhandleiding voor meer informatie.",
    "Ocurri\xF3 un Error.\nOprime el Bot\xF3n EJECT, saca el disco y\napaga la consola. Consulta el manual de\noperaciones de la consola para obtener\nm\xE1s informaci\xF3n.",
    "An error has occurred.\nPress the Eject Button, remove the\ndisc, and turn off the power to\nthe console. Please read its Operations Manual\nfor further instructions.",
    "Une erreur est survenue.\nAppuyez sur le bouton EJECT, retirez\nle disque et \xE9teignez la console.\nVeuillez vous r\xE9" "f\xE9rer au Mode d'emploi\nde la console pour plus de d\xE9tails.",
};
// Entries 0 and 6, and 2 and 8, are the same, while the two English ones differ in the capital of
// "Disc". The regional entries are therefore not interchangeable, even where they look alike.
const char* const RVL_Messages::ms_szDvdReadingDisc[9] = {
    "Leyendo el disco...",
    "Reading Disc...",
    "Lecture du disque...",
    "Lettura disco...",
    "Lese Disc...",
    "Disk aan het lezen...",
    "Leyendo el disco...",
    "Reading disc...",
    "Lecture du disque...",
};
// Each text is broken into two lines. The French entries need a split before "commande", since c
// would extend the escape, but none before "l" or "t", which are not hex digits.
const char* const RVL_Messages::ms_szControllerCommunicationInterrupted[9] = {
    "Se ha interrumpido la conexi\xF3n\ncon el mando.",
    "Communications with the Remote\nhave been interrupted.",
    "La connexion avec la t\xE9l\xE9" "commande\na \xE9t\xE9 interrompue.",
    "Il collegamento con il telecomando\nsi \xE8 interrotto.",
    "Die Verbindung zur Fernbedienung\nwurde unterbrochen.",
    "De verbinding met de afstandsbediening\nis verbroken.",
    "La comunicaci\xF3n con el control remoto\nse ha interrumpido.",
    "Communications with the Remote\nhave been interrupted.",
    "La communication avec la\nt\xE9l\xE9" "commande a \xE9t\xE9 interrompue.",
};
// Unlike the other multi-word messages, these have no line breaks, so each one is a single long
// line. The \x92 in the French entries is the Windows-1252 right single quotation mark; in another
// character set it would not be an apostrophe.
const char* const RVL_Messages::ms_szControllerUnsupportedExternal[9] = {
    "Desconectar el mando complementario del mando.",
    "Disconnect the External Extension Controller from the Remote.",
    "D\xE9" "brancher la manette d\x92" "extension de la t\xE9l\xE9" "commande.",
    "Scollega il controller complementare dal telecomando.",
    "Entferne den Zusatz-Controller von der Fernbedienung.",
    "Disconnect the External Extension Controller from the Remote.",
    "Desconectar el mando complementario del mando.",
    "Disconnect the External Extension Controller from the Remote.",
    "D\xE9" "brancher la manette d\x92" "extension de la t\xE9l\xE9" "commande.",
};
// Each text has three lines. Capitals with accents use their own codes, as \xC9 for the first
// letter of "\xC9teignez" and \xC8 at the start of the Italian text.
const char* const RVL_Messages::ms_szUSBCameraNotConnected[9] = {
    "Se necesita una C\xE1mara USB. Apaga\nla consola y conecta la C\xE1mara\nUSB en uno de los conectores USB.",
    "The USB Camera is required. Turn\nthe console off and connect the\nUSB Camera to the USB connector.",
    "La Cam\xE9ra USB est requise. \xC9teignez\nla console et connectez la\nCam\xE9ra USB \xE0 un des ports USB.",
    "\xC8 necessaria una Videocamera USB.\nSpegni la console e collega la\nVideocamera USB a una porta USB.",
    "Eine USB-Kamera wird ben\xF6tigt. Schalte\ndie Konsole aus und schlie\xDF" "e die\nUSB-Kamera an den USB-Anschl\xFCsse an.",
    "Je hebt een USB-Camera nodig. Schakel\nhet systeem uit en sluit de\nUSB-Camera aan op de USB-aansluiting.",
    "Se necesita una C\xE1mara USB. Apaga\nla consola y conecta la C\xE1mara\nUSB en un conector USB.",
    "The USB Camera is required. Turn\nthe console off and connect the\nUSB Camera to the USB connector.",
    "La Cam\xE9ra USB est requise. \xC9teignez\nla console et connectez la\nCam\xE9ra USB \xE0 un des ports USB.",
};
// The three entries for the other formats repeat entries 0 to 2, so a correction to one of those
// usually belongs in its twin six places further on as well.
const char* const RVL_Messages::ms_szUSBCameraFatalError[9] = {
    "Se ha producido un error con\nla C\xE1mara USB.\nApaga la consola.",
    "An error occurred on the\nUSB Camera. Turn off\nthe power to the console.",
    "Une erreur s'est produite\navec la Cam\xE9ra USB.\nVeuillez \xE9teindre la console.",
    "Si \xE8 verificato un errore\ncon la Videocamera USB.\nSpegni la console.",
    "Bei der USB-Kamera ist\nein Fehler aufgetreten.\nBitte schalten Sie\ndie Konsole aus.",
    "An error occurred on the\nUSB Camera. Turn off\nthe power to the console.",
    "Se ha producido un error con\nla C\xE1mara USB.\nApaga la consola.",
    "An error occurred on the\nUSB Camera. Turn off\nthe power to the console.",
    "Une erreur s'est produite\navec la Cam\xE9ra USB.\nVeuillez \xE9teindre la console.",
};
