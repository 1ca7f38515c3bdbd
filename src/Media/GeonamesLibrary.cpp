/*
 * Looks up, at run time, the geonames functions that count cities, fetch and free a city, and read
 * its name, state, country, latitude and longitude, filling a GeonamesLibrary table. installed()
 * opens libgeonames.so.0 under the label "place names".
 */
#include "Media/GeonamesLibrary.h"

#include "Platform/LibraryTable.h"

std::unique_ptr<const GeonamesLibrary> GeonamesLibrary::open(const char* fileName, QString* error)
{
    return vsp::openTable<GeonamesLibrary>(fileName, error, [error](QLibrary& library, GeonamesLibrary& table) {
        // The first symbol that cannot be resolved ends the chain and makes the lambda return
        // false.
        return vsp::resolve(library, "geonames_get_n_cities", table.getNCities, error)
               && vsp::resolve(library, "geonames_get_city", table.getCity, error)
               && vsp::resolve(library, "geonames_city_free", table.cityFree, error)
               && vsp::resolve(library, "geonames_city_get_name", table.cityName, error)
               && vsp::resolve(library, "geonames_city_get_state", table.cityState, error)
               && vsp::resolve(library, "geonames_city_get_country", table.cityCountry, error)
               && vsp::resolve(library, "geonames_city_get_latitude", table.cityLatitude, error)
               && vsp::resolve(library, "geonames_city_get_longitude", table.cityLongitude, error);
    });
}

const GeonamesLibrary* GeonamesLibrary::installed()
{
    return vsp::openOnce<GeonamesLibrary>(QStringLiteral("place names"),
                                          [](QString* error) { return open("libgeonames.so.0", error); });
}
