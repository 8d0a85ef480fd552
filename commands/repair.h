#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class CatalogueWriter;

// What a repair of "Anime.ini" did.
struct RepairReport
{
    bool damaged = false; // false: the file read whole and was left as it is
    int records = 0;      // the records that read before the damage: the new catalogue
    QString aside;        // where the damaged file went
    int replaced = 0;     // runs of bytes in those records that are no GB18030: now "\uFFFD"
};

// Puts a catalogue of the records that read before the damage in the place of
// a damaged "Anime.ini" in `dir`: the damaged file is set aside by rename,
// the new one saved as the program saves (dated `date`), all under the
// catalogue's lock. "Backup.txt" stays as it is. On false nothing changed and
// `error` says why.
bool RepairCatalogue(const QString& dir, QDate date, const QDateTime& now, CatalogueWriter& writer,
                     RepairReport* report, QString* error);
