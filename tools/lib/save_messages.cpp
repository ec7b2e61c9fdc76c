/*
 * Builds the numbered text files that hold the save-data messages and button labels, one file for
 * each of nine language numbers. The wording sits in six tables, which the American numbers share
 * with the European ones. SaveMessageFilePath gives a language's file name and SaveMessageFileText
 * its contents: each message and choice is put at its fixed word numbers, converted from UTF-8 to
 * Windows-1252, and every word is then written out as a line. Both functions replace an unknown
 * language by 7, so that path and contents stay matched.
 */
#include "tools/lib/save_messages.h"

#include <cstdlib>
#include <vector>

namespace {

// One message of up to five lines, broken by hand, since nothing here wraps text. The number picks
// the entry in kMessageWord, and the lines go into five words in a row from there. An unused line
// is an empty string, never left out: a missing one would be a null pointer, which ToWindows1252
// reads through.
struct Message {
    int number;
    const char* lines[5];
};

// One button label of up to two lines, placed through kChoiceWord in the same way.
struct Choice {
    int number;
    const char* lines[2];
};

// Everything one language needs. Each table has to fill all 12 messages and 7 choices: an entry
// left out would be zeroed, which means number 0 with null lines. The order inside a table does
// not matter, as placement goes by number.
struct Wording {
    Message messages[12];
    Choice choices[7];
};

// First word of each message, indexed by message number; message 2, for example, fills words 25 to
// 29. The blocks must not overlap each other or the choices, or the later one written would
// replace the earlier. Number 11 has no place (-1), so no table may use it. Message 12 ends at
// word 88, so SAVE_MESSAGE_WORDS must be at least 89.
constexpr int kMessageWord[] = {5, 15, 25, 30, 45, 10, 20, 64, 69, 74, 79, -1, 84};
// First word of each choice, two words apiece, together filling 50 to 63: choice 0 takes 62 and
// 63, choice 1 takes 50 and 51.
constexpr int kChoiceWord[] = {62, 50, 54, 52, 56, 58, 60};

// Six languages, written in UTF-8 here (Latin-1 letters only).
const Wording kEnglish = {
    {{0, {"The console's memory is too full to", "create this game's save data:", "%d free blocks are needed. Free some",
          "space in Data Management, or go on", "without saving."}},
     {1, {"The console's memory is full.", "The operation could not be", "completed.", "", "Press A to continue."}},
     {2, {"The save data cannot be used.", "", "You can go on without it, or delete", "it and create new save data.", ""}},
     {3, {"The console's memory is damaged.", "Please refer to the console's", "operations manual.", "",
          "Press A to continue."}},
     {4, {"The console's memory could not be", "read or written.", "", "", "Press A to continue."}},
     {5, {"The console's memory holds too many", "files to create this game's save", "data. Delete some files in Data",
          "Management, or go on without", "saving."}},
     {6, {"The console's memory holds too many", "files. The operation could not be", "completed.", "",
          "Press A to continue."}},
     {7, {"Delete the save data?", "", "Deleted data cannot be brought back.", "", ""}},
     {8, {"The save data was deleted.", "", "", "", ""}},
     {9, {"The data was saved.", "", "", "", ""}},
     {10, {"The data was loaded.", "", "", "", ""}},
     {12, {"The console's memory has a problem", "that this game cannot get around.", "Turn the console off and refer to",
           "its operations manual.", ""}}},
    {{0, {"OK", ""}},
     {1, {"Go on without saving", ""}},
     {2, {"Go on without", "the save data"}},
     {3, {"Go to Data Management", ""}},
     {4, {"Delete the save data", ""}},
     {5, {"Yes", ""}},
     {6, {"No", ""}}},
};

// As in the other tables, message 0 has its one %d in the third line, which becomes word 7. Keep
// it there and single when rewording; it goes into the file unchanged, to be filled in later.
const Wording kSpanish = {
    {{0, {"No hay espacio suficiente en la", "memoria de la consola para crear los", "datos de guardado: se necesitan %d",
          "bloques libres. Libera espacio en la", "Gestión de datos o sigue sin guardar."}},
     {1, {"No queda espacio en la memoria de", "la consola. No se ha podido completar", "la operación.", "",
          "Pulsa A para continuar."}},
     {2, {"No se pueden usar los datos de", "guardado.", "Puedes seguir sin ellos o borrarlos",
          "y crear datos de guardado nuevos.", ""}},
     {3, {"La memoria de la consola está dañada.", "Consulta el manual de instrucciones", "de la consola.", "",
          "Pulsa A para continuar."}},
     {4, {"No se ha podido leer ni escribir en", "la memoria de la consola.", "", "", "Pulsa A para continuar."}},
     {5, {"La memoria de la consola contiene", "demasiados archivos para crear los", "datos de guardado. Borra archivos en",
          "la Gestión de datos o sigue sin", "guardar."}},
     {6, {"La memoria de la consola contiene", "demasiados archivos. No se ha podido", "completar la operación.", "",
          "Pulsa A para continuar."}},
     {7, {"¿Borrar los datos de guardado?", "", "Los datos borrados no se pueden", "recuperar.", ""}},
     {8, {"Se han borrado los datos de guardado.", "", "", "", ""}},
     {9, {"Se han guardado los datos.", "", "", "", ""}},
     {10, {"Se han cargado los datos.", "", "", "", ""}},
     {12, {"La memoria de la consola tiene un", "problema que este juego no puede", "resolver. Apaga la consola y consulta",
           "su manual de instrucciones.", ""}}},
    {{0, {"Aceptar", ""}},
     {1, {"Seguir sin guardar", ""}},
     {2, {"Seguir sin los", "datos de guardado"}},
     {3, {"Ir a la Gestión de datos", ""}},
     {4, {"Borrar los datos de guardado", ""}},
     {5, {"Sí", ""}},
     {6, {"No", ""}}},
};

// Accented capitals such as É are in Latin-1 and convert, but the joined œ is not and would stop
// the program, so new wording has to avoid it.
const Wording kFrench = {
    {{0, {"Il n'y a pas assez de place dans la", "mémoire de la console pour créer les",
          "données de sauvegarde (%d blocs).", "Libérez de la place dans la Gestion",
          "des données ou jouez sans sauvegarder."}},
     {1, {"La mémoire de la console est pleine.", "L'opération n'a pas pu aboutir.", "", "",
          "Appuyez sur A pour continuer."}},
     {2, {"Les données de sauvegarde ne peuvent", "pas être utilisées.", "Vous pouvez continuer sans elles ou",
          "les effacer et en créer d'autres.", ""}},
     {3, {"La mémoire de la console est", "endommagée. Consultez le mode", "d'emploi de la console.", "",
          "Appuyez sur A pour continuer."}},
     {4, {"Impossible de lire ou d'écrire dans", "la mémoire de la console.", "", "", "Appuyez sur A pour continuer."}},
     {5, {"La mémoire de la console contient", "trop de fichiers pour créer les", "données de sauvegarde. Supprimez des",
          "fichiers dans la Gestion des données", "ou jouez sans sauvegarder."}},
     {6, {"La mémoire de la console contient", "trop de fichiers. L'opération n'a pas", "pu aboutir.", "",
          "Appuyez sur A pour continuer."}},
     {7, {"Effacer les données de sauvegarde ?", "", "Les données effacées ne pourront pas", "être récupérées.", ""}},
     {8, {"Les données de sauvegarde ont été", "effacées.", "", "", ""}},
     {9, {"Les données ont été sauvegardées.", "", "", "", ""}},
     {10, {"Les données ont été chargées.", "", "", "", ""}},
     {12, {"La console a un problème de mémoire", "que ce jeu ne peut pas résoudre.", "Éteignez la console et consultez",
           "son mode d'emploi.", ""}}},
    {{0, {"OK", ""}},
     {1, {"Continuer sans sauvegarder", ""}},
     {2, {"Continuer sans les", "données de sauvegarde"}},
     {3, {"Aller à la Gestion des données", ""}},
     {4, {"Effacer les données", ""}},
     {5, {"Oui", ""}},
     {6, {"Non", ""}}},
};

// Messages 1, 3, 4 and 6 keep the line about pressing A in fifth place, as in every language, with
// empty lines before it where the text is short. Those lines become words 19, 34, 49 and 24.
const Wording kItalian = {
    {{0, {"Non c'è abbastanza spazio nella", "memoria della console per creare i", "dati di salvataggio: servono %d",
          "blocchi liberi. Libera spazio nella", "Gestione dati o gioca senza salvare."}},
     {1, {"La memoria della console è piena.", "Non è stato possibile completare", "l'operazione.", "",
          "Premi A per continuare."}},
     {2, {"Non è possibile usare i dati di", "salvataggio.", "Puoi continuare senza di essi oppure",
          "cancellarli e crearne di nuovi.", ""}},
     {3, {"La memoria della console è", "danneggiata. Consulta il manuale di", "istruzioni della console.", "",
          "Premi A per continuare."}},
     {4, {"Non è stato possibile leggere o", "scrivere nella memoria della console.", "", "",
          "Premi A per continuare."}},
     {5, {"La memoria della console contiene", "troppi file per creare i dati di", "salvataggio. Cancella alcuni file",
          "nella Gestione dati o gioca senza", "salvare."}},
     {6, {"La memoria della console contiene", "troppi file. Non è stato possibile", "completare l'operazione.", "",
          "Premi A per continuare."}},
     {7, {"Cancellare i dati di salvataggio?", "", "I dati cancellati non potranno", "essere recuperati.", ""}},
     {8, {"I dati di salvataggio sono stati", "cancellati.", "", "", ""}},
     {9, {"I dati sono stati salvati.", "", "", "", ""}},
     {10, {"I dati sono stati caricati.", "", "", "", ""}},
     {12, {"La memoria della console ha un", "problema che questo gioco non può", "risolvere. Spegni la console e",
           "consulta il manuale di istruzioni.", ""}}},
    {{0, {"OK", ""}},
     {1, {"Continua senza salvare", ""}},
     {2, {"Continua senza i", "dati di salvataggio"}},
     {3, {"Vai alla Gestione dati", ""}},
     {4, {"Cancella i dati di salvataggio", ""}},
     {5, {"Sì", ""}},
     {6, {"No", ""}}},
};

// Choice 2 is the one label that uses its second line, here as in the other languages; the rest
// leave it empty.
const Wording kGerman = {
    {{0, {"Der Speicher der Konsole ist zu voll,", "um die Speicherdaten anzulegen.",
          "Es werden %d freie Blöcke benötigt.", "Schaffe Platz in der Datenverwaltung",
          "oder spiele ohne zu speichern weiter."}},
     {1, {"Der Speicher der Konsole ist voll.", "Der Vorgang konnte nicht", "abgeschlossen werden.", "",
          "Drücke A, um fortzufahren."}},
     {2, {"Die Speicherdaten können nicht", "verwendet werden.", "Du kannst ohne sie weiterspielen oder",
          "sie löschen und neu anlegen.", ""}},
     {3, {"Der Speicher der Konsole ist", "beschädigt. Bitte lies die", "Bedienungsanleitung der Konsole.", "",
          "Drücke A, um fortzufahren."}},
     {4, {"Der Speicher der Konsole konnte", "nicht gelesen oder beschrieben", "werden.", "",
          "Drücke A, um fortzufahren."}},
     {5, {"Im Speicher der Konsole sind zu viele", "Dateien, um die Speicherdaten", "anzulegen. Lösche Dateien in der",
          "Datenverwaltung oder spiele ohne zu", "speichern weiter."}},
     {6, {"Im Speicher der Konsole sind zu viele", "Dateien. Der Vorgang konnte nicht", "abgeschlossen werden.", "",
          "Drücke A, um fortzufahren."}},
     {7, {"Die Speicherdaten löschen?", "", "Gelöschte Daten können nicht", "wiederhergestellt werden.", ""}},
     {8, {"Die Speicherdaten wurden gelöscht.", "", "", "", ""}},
     {9, {"Die Daten wurden gespeichert.", "", "", "", ""}},
     {10, {"Die Daten wurden geladen.", "", "", "", ""}},
     {12, {"Der Speicher der Konsole hat ein", "Problem, das dieses Spiel nicht lösen", "kann. Schalte die Konsole aus und",
           "lies ihre Bedienungsanleitung.", ""}}},
    {{0, {"OK", ""}},
     {1, {"Ohne Speichern weiter", ""}},
     {2, {"Ohne die Speicherdaten", "weiterspielen"}},
     {3, {"Zur Datenverwaltung", ""}},
     {4, {"Speicherdaten löschen", ""}},
     {5, {"Ja", ""}},
     {6, {"Nein", ""}}},
};

// Used by language 5 only; there is no American number for it, unlike Spanish, English and French.
const Wording kDutch = {
    {{0, {"Het geheugen van de console is te vol", "om de opslaggegevens aan te maken.", "Er zijn %d vrije blokken nodig.",
          "Maak ruimte vrij in Gegevensbeheer", "of speel verder zonder op te slaan."}},
     {1, {"Het geheugen van de console is vol.", "De handeling kon niet worden", "voltooid.", "",
          "Druk op A om verder te gaan."}},
     {2, {"De opslaggegevens kunnen niet worden", "gebruikt.", "Je kunt zonder verder spelen of ze",
          "wissen en opnieuw aanmaken.", ""}},
     {3, {"Het geheugen van de console is", "beschadigd. Raadpleeg de handleiding", "van de console.", "",
          "Druk op A om verder te gaan."}},
     {4, {"Het geheugen van de console kon niet", "worden gelezen of beschreven.", "", "",
          "Druk op A om verder te gaan."}},
     {5, {"Het geheugen van de console bevat te", "veel bestanden om de opslaggegevens", "aan te maken. Wis bestanden in",
          "Gegevensbeheer of speel verder", "zonder op te slaan."}},
     {6, {"Het geheugen van de console bevat te", "veel bestanden. De handeling kon niet", "worden voltooid.", "",
          "Druk op A om verder te gaan."}},
     {7, {"De opslaggegevens wissen?", "", "Gewiste gegevens kunnen niet worden", "teruggehaald.", ""}},
     {8, {"De opslaggegevens zijn gewist.", "", "", "", ""}},
     {9, {"De gegevens zijn opgeslagen.", "", "", "", ""}},
     {10, {"De gegevens zijn geladen.", "", "", "", ""}},
     {12, {"Het geheugen van de console heeft een", "probleem dat dit spel niet kan", "oplossen. Zet de console uit en",
           "raadpleeg de handleiding.", ""}}},
    {{0, {"OK", ""}},
     {1, {"Verder zonder opslaan", ""}},
     {2, {"Verder zonder de", "opslaggegevens"}},
     {3, {"Naar Gegevensbeheer", ""}},
     {4, {"Opslaggegevens wissen", ""}},
     {5, {"Ja", ""}},
     {6, {"Nee", ""}}},
};

// By message language: 0-5 Spanish, English, French, Italian, German, Dutch (Europe); 6-8
// Spanish, English, French (America).
const Wording* const kWordings[] = {&kSpanish, &kEnglish, &kFrench, &kItalian, &kGerman,
                                    &kDutch,   &kSpanish, &kEnglish, &kFrench};

// UTF-8 text of Latin-1 letters as Windows-1252 bytes.
std::string ToWindows1252(const char* text) {
    std::string out;
    // Read as unsigned, because with a signed char the bytes from 0x80 up would be negative and
    // pass the ASCII test below.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // ASCII is the same in both encodings, so the %d of message 0 passes through untouched.
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            // Lead byte C2 or C3 gives the top two bits and the next byte the low six: ¿ is C2 BF,
            // so 0x80 | 0x3F = 0xBF, and ó is C3 B3, so 0xC0 | 0x33 = 0xF3. From 0xA0 up Latin-1
            // and Windows-1252 agree, so the code point is the byte to write.
            out += static_cast<char>(((*p & 0x03) << 6) | (p[1] & 0x3F));
            // Steps over the second byte, which is already used. It cannot be the closing zero,
            // since the test above asks for a continuation byte.
            ++p;
        } else {
            // Stops at once instead of writing a wrong letter. The euro sign (E2 82 AC) would end
            // here, although Windows-1252 has a byte for it.
            std::abort();  // a letter outside Latin-1 in the wording above
        }
    }
    return out;
}

}  // namespace

// Numbers 0 to 5 map straight to the eu folder and 6 to 8 start again from 0 in the us folder: 4
// gives eu/4.txt and 8 gives us/2.txt.
std::string SaveMessageFilePath(int language) {
    // Anything out of range becomes American English, us/1.txt.
    if (language < 0 || language > 8) language = 7;
    return language < 6 ? "data/system/nanddata/eu/" + std::to_string(language) + ".txt"
                        : "data/system/nanddata/us/" + std::to_string(language - 6) + ".txt";
}

std::string SaveMessageFileText(int language) {
    // The same fallback as in SaveMessageFilePath; change both together, or an unknown language
    // would get one language's path with another's text. It also keeps the index inside the nine
    // entries of kWordings.
    const Wording& wording = *kWordings[language < 0 || language > 8 ? 7 : language];
    // All words start empty, so numbers that no message or choice claims, such as 0 to 4 and 35 to
    // 44, still get a line of their own.
    std::vector<std::string> words(SAVE_MESSAGE_WORDS);
    for (const Message& m : wording.messages)
        for (int i = 0; i < 5; ++i) words[kMessageWord[m.number] + i] = ToWindows1252(m.lines[i]);
    // Choices go into the same list as the messages, in the gap between message 4, which ends at
    // word 49, and message 7, which starts at 64.
    for (const Choice& c : wording.choices)
        for (int i = 0; i < 2; ++i) words[kChoiceWord[c.number] + i] = ToWindows1252(c.lines[i]);
    std::string text;
    // Each line is the number, a space, the word and CR LF; in English, word 7 reads "7 %d free
    // blocks are needed. Free some". An empty word keeps its number and space. The line ends are
    // already complete, so the text should be written in binary mode; a text mode that expands
    // line feeds would double the CR.
    for (int i = 0; i < SAVE_MESSAGE_WORDS; ++i) text += std::to_string(i) + " " + words[i] + "\r\n";
    return text;
}
