/*
 * Keeps benchmark figures in one JSON array file that successive runs share. readResults parses
 * the file, and recordResults reads it again, merges in new figures and rewrites the whole file.
 * Figures are keyed by name, entry count and mix. findResult uses the same key, so the figure it
 * finds for printResult to show as "before" is the one a later record would replace.
 */
#include "common/BenchResults.h"

#include "Model/FileIO.h"
#include "Model/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace vsp::bench {

QString resultsPath()
{
    // An empty variable counts as unset and falls back to the compiled-in file.
    const QString fromEnvironment = qEnvironmentVariable("VESPERLOG_BENCH_RESULTS");
    return fromEnvironment.isEmpty() ? QStringLiteral(VESPERLOG_BENCH_RESULTS_FILE) : fromEnvironment;
}

QList<Result> readResults(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unopenable file gives an empty list, so recordResults starts the file
        // afresh.
        return {};
    }
    QList<Result> results;
    // Damaged JSON, or a top-level value that is not an array, yields an empty array here, so
    // nothing is added.
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject o = value.toObject();
        // Objects without a string name are skipped; absent numeric fields read as 0 and absent
        // strings as empty.
        if (o.value(QLatin1String("name")).isString()) {
            Result r(o.value(QLatin1String("name")).toString(), o.value(QLatin1String("entries")).toInt(),
                     o.value(QLatin1String("value")).toDouble(), o.value(QLatin1String("unit")).toString(),
                     o.value(QLatin1String("mix")).toString(), o.value(QLatin1String("target")).toString());
            // An absent wall reads as -1, the "no wall time" mark that recordResults and
            // printResult test with >= 0.
            r.wall = o.value(QLatin1String("wall")).toDouble(-1);
            results.append(r);
        }
    }
    return results;
}

const Result* findResult(const QList<Result>& results, const QString& name, int entries, const QString& mix)
{
    for (const Result& r : results) {
        if (r.name == name && r.entries == entries && r.mix == mix) {
            return &r;
        }
    }
    return nullptr;
}

bool recordResults(const QList<Result>& results, const QString& path)
{
    QList<Result> merged = readResults(path);
    for (const Result& r : results) {
        // Duplicates within `results` collapse: a second figure with the same key finds the first
        // one just appended and replaces it.
        const auto same = [&](const Result& o) { return o.name == r.name && o.entries == r.entries && o.mix == r.mix; };
        const auto it = std::find_if(merged.begin(), merged.end(), same);
        if (it != merged.end()) {
            *it = r;
        } else {
            merged.append(r);
        }
    }
    QJsonArray array;
    for (const Result& r : std::as_const(merged)) {
        QJsonObject o{{QLatin1String("name"), r.name},   {QLatin1String("entries"), r.entries},
                      {QLatin1String("value"), r.value}, {QLatin1String("unit"), r.unit},
                      {QLatin1String("mix"), r.mix},     {QLatin1String("target"), r.target}};
        // Wall is written only when non-negative, so reading it back restores -1.
        if (r.wall >= 0) {
            o.insert(QLatin1String("wall"), r.wall);
        }
        array.append(o);
    }
    QString error;
    if (!writeFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented), &error)) {
        vsp::logFailure(QStringLiteral("bench results write"), error);
        return false;
    }
    return true;
}

void printResult(const Result& r, const Result* before)
{
    const QByteArray name = r.name.toUtf8();
    const QByteArray mix = r.mix.toUtf8();
    const QByteArray unit = r.unit.toUtf8();
    const QByteArray target = r.target.isEmpty() ? QByteArray("none set") : r.target.toUtf8();
    std::printf("%-26s %6d entries %-14s %9.3f %-5s target %s", name.constData(), r.entries, mix.constData(), r.value,
                unit.constData(), target.constData());
    if (r.wall >= 0) {
        std::printf(" (wall %.1f %s)", r.wall, unit.constData());
    }
    if (before) {
        std::printf(" (before %.3f)", before->value);
    }
    std::printf("\n");
    // Flushes so each row shows at once, even when stdout is piped and buffered.
    std::fflush(stdout);
}

} // namespace vsp::bench
