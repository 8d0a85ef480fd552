#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class CatalogueWriter;

struct RepairRequest
{
    QString dir; // the folder of "Anime.ini"
    // Empty: mend "Anime.ini" itself. Otherwise a file (a damaged copy set
    // aside, an old backup) whose readable records become the catalogue.
    QString source;
    // With a source: add its records to the catalogue, skipping those it
    // already has, instead of putting the catalogue aside.
    bool append = false;
    QDate date;    // for the header line
    QDateTime now; // for the names of files set aside
};

// What a repair did.
struct RepairReport
{
    bool damaged = false; // false: the file read whole and was left as it is
    int records = 0;      // the records taken from the file
    int leftOut = 0;      // records that read whole after the likely cause, not taken
    int added = 0;        // with append: those added; the rest were there already
    int total = 0;        // records in the catalogue afterwards
    QString aside;        // where the damaged file, or the catalogue replaced, went
    int replaced = 0;     // runs of bytes in those records that were no characters: now "\uFFFD"
    QString why;          // why the file was damaged, as check says it
};

// Mends a catalogue: its readable records (see Catalogue::loadReadable) are
// saved as the program saves, all under the catalogue's lock. In place, the
// damaged "Anime.ini" is set aside by rename and "Backup.txt" stays as it is;
// a file that reads whole and holds no byte outside its encoding is left
// alone. From a source, the catalogue is set aside first, or with `append`
// backed up to "Backup.txt" as a save does. On false nothing changed and
// `error` says why, beginning with the file it is about.
bool RepairCatalogue(const RepairRequest& request, CatalogueWriter& writer, RepairReport* report,
                     QString* error);
