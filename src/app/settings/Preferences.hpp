/*
 * Keeps one list of settings as a macro that takes another macro, X, and calls it once per row, so
 * the same rows can be expanded into different code. Here the list becomes the typed handles in
 * the Preferences namespace, fixed at compile time; preferenceTable() expands it again into
 * PreferenceRow records at run time. Both take the key and the announcing flag from the same row,
 * so handle and record agree. The default goes into the record alone, which is why the list can
 * name launchStart and launchEnd, the parameters of preferenceTable().
 */
#pragma once
// The application's settings, one row each: the name under which the code
// reaches it, the key it is stored under, its value type and default, and
// whether writing it announces a change of the manager. The keys are exact,
// case and spelling included ("pendingRessourceUpdate",
// "packetInstrumentLaunchTime", "haldenQueryinstrument"). Defaults are never
// stored: a setting with nothing stored reads as its default, an optional one
// (std::nullopt below) as absent. The default of "haldenQueryTimeInterval" is
// two dates read from the clock when the manager is made (`launchStart`,
// `launchEnd`).
//
// `Preferences::enablesBetaUpdates` and its sisters are the typed handles of
// the rows (see PreferenceManager::get and set); preferenceTable() lists the
// rows with their stored defaults.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataPlot/PlotThemeCase.hpp"
#include "NumericalMethods/signal/SimplifyPolyline.hpp"
#include "PacketHandler/import/MissionPhase.hpp"
#include "PacketHandler/socket/SocketDefinition.hpp"
#include "PacketHandler/time/InstrumentTimezone.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/settings/Setting.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-model/CompressionAlgorithm.hpp"

namespace Corvale {

namespace PreferenceTypes {
using Path = std::filesystem::path;
using Data = Support::Data;
using UUID = Support::UUID;
using Date = Support::Date;
using Texts = std::vector<std::string>;
using Reals = std::vector<double>;
using Dates = std::vector<Support::Date>;
using TextDictionary = std::map<std::string, std::string>;
using DataDictionary = std::map<std::string, Support::Data>;
using Accounts = std::vector<std::shared_ptr<HaldenQuery::AccountData>>;
using PlotTheme = DataPlot::PlotTheme;
using SimplifyMethod = NumericalMethods::SimplifyPolylineMethod;
using InstrumentType = Shardmill::InstrumentType;
using MissionPhase = PacketHandler::MissionPhase;
using InstrumentTimezone = PacketHandler::InstrumentTimezone;
using Compression = HaldenModels::CompressionAlgorithm;
using Socket = PacketHandler::SocketDefinition;
// An alias and not a type of its own: Optional<Path> is std::optional<Path>, so IsOptionalSetting
// picks its true specialisation for such a row. A type in the list must also be free of bare
// commas, because the preprocessor splits macro arguments at commas and angle brackets do not
// shield them. Written out, std::map<std::string, std::string> would count as two arguments, hence
// the one-word TextDictionary. Parentheses do shield, as in (Reals{0.15, 0.85}).
template <typename T> using Optional = std::optional<T>;
} // namespace PreferenceTypes

// The clock epoch of instruments when none is chosen: 2010-01-01 12:00:00 UTC.
inline constexpr Support::Date defaultInstrumentClockEpoch{284040000.0};
// The remote-database host of the default account.
inline constexpr std::string_view defaultDatabaseHost = "localhost";

// X(name, key, type, default, announces)
#define CORVALE_PREFERENCES(X)                                                                                         \
    X(installationID, "installationID", Optional<UUID>, std::nullopt, false)                                           \
    X(userID, "userID", Optional<UUID>, std::nullopt, false)                                                           \
    X(userName, "userName", Optional<std::string>, std::nullopt, false)                                                \
    X(lastVersion, "lastVersion", int64_t, 0, false)                                                                   \
    X(enablesAutomaticUpdates, "enablesAutomaticUpdates", bool, true, true)                                            \
    X(enablesBetaUpdates, "enablesBetaUpdates", bool, false, true)                                                     \
    X(enablesAsynchronousSaving, "enablesAsynchronousSaving", bool, false, false)                                      \
    X(enablesAutosaveInPlace, "enablesAutosaveInPlace", bool, false, false)                                            \
    X(autosavingDelay, "autosavingDelay", double, 0.0, false)                                                          \
    X(pendingRessourceUpdate, "pendingRessourceUpdate", bool, false, false)                                            \
    X(migratedAppDatabase, "migratedAppDatabase", bool, false, false)                                                  \
    X(finishedAppGroupMigration, "finishedAppGroupMigration", bool, false, false)                                      \
    X(updatedSpectrometerReferenceDatabase, "updatedSpectrometerReferenceDatabase", bool, false, false)                \
    X(projectLastLoaded, "projectLastLoaded", Optional<Path>, std::nullopt, false)                                     \
    X(scriptsDirectory, "scriptsDirectory", Optional<Path>, std::nullopt, false)                                       \
    X(scriptsDirectoryBookmark, "scriptsDirectoryBookmark", Optional<Data>, std::nullopt, false)                       \
    X(spiceDirectory, "projectSpiceDirectory", Optional<Path>, std::nullopt, true)                                     \
    X(spiceDirectoryBookmark, "projectSpiceBookmark", Optional<Data>, std::nullopt, false)                             \
    X(spiceMetaKernelRaw, "spiceMetaKernel", TextDictionary, TextDictionary{}, false)                                  \
    X(projectPlotTheme, "projectPlotTheme", PlotTheme, PlotTheme::black, true)                                         \
    X(plotSimplifyMethod, "plotSimplifyMethod", SimplifyMethod, SimplifyMethod::nthPoint, false)                       \
    X(corvaleRawContentPanelIsShown, "corvaleRawContentPanelIsShown", bool, false, false)                              \
    X(corvaleDataContentPanelIsShown, "corvaleDataContentPanelIsShown", bool, false, false)                            \
    X(rumaHkChannelRawConfigs, "rumaHkChannelConfigs", DataDictionary, DataDictionary{}, false)                        \
    X(qorHkChannelRawConfigs, "qorHkChannelConfigs", DataDictionary, DataDictionary{}, false)                          \
    X(hekHkChannelRawConfigs, "hekHkChannelConfigs", DataDictionary, DataDictionary{}, false)                          \
    X(tavoHkChannelRawConfigs, "tavoHkChannelConfigs", DataDictionary, DataDictionary{}, false)                        \
    X(trendsViewerSelectedRumaChannelKeys, "trendsViewerSelectedRumaChannelKeys", Texts, Texts{}, false)               \
    X(trendsViewerSelectedTavoChannelKeys, "trendsViewerSelectedTavoChannelKeys", Texts, Texts{}, false)               \
    X(trendsViewerSelectedHekChannelKeys, "trendsViewerSelectedHekChannelKeys", Texts, Texts{}, false)                 \
    X(trendsViewerSelectedQorChannelKeys, "trendsViewerSelectedQorChannelKeys", Texts, Texts{}, false)                 \
    X(trendsViewerIsFiltering, "trendsViewerIsFiltering", bool, false, false)                                          \
    X(trendsViewerIsAutomaticYRange, "trendsViewerIsAutomaticYRange", bool, false, false)                              \
    X(trendsViewerIsShowingCommands, "trendsViewerIsShowingCommands", bool, false, false)                              \
    X(trendsViewerIsShowingEvents, "trendsViewerIsShowingEvents", bool, false, false)                                  \
    X(instrumentEventsViewerIsFiltering, "instrumentEventsViewerIsFiltering", bool, false, false)                      \
    X(waveformsViewerRelativeAmplitudeRange, "waveformsViewerRelativeAmplitudeRange", Reals, (Reals{0.15, 0.85}),      \
      false)                                                                                                           \
    X(waveformsViewerIsShowingProcessedEvents, "waveformsViewerIsShowingProcessedEvents", bool, true, false)           \
    X(packetImportSourceBookmark, "packetImportSourceBookmark", Optional<Data>, std::nullopt, false)                   \
    X(packetImportDataSource, "packetImportDataSource", Optional<Path>, std::nullopt, false)                           \
    X(packetImportSocket, "packetImportSocket", Optional<Socket>, std::nullopt, false)                                 \
    X(packetImportIsOnSite, "packetImportIsOnSite", bool, true, false)                                                 \
    X(packetImportInstrument, "packetImportInstrument", InstrumentType, InstrumentType::tavo, false)                   \
    X(packetImportInstrumentVersion, "packetImportInstrumentVersion", int64_t, 1, false)                               \
    X(packetImportMissionPhase, "packetImportMissionPhase", MissionPhase, MissionPhase::development, false)            \
    X(packetImportFSW, "packetImportFSW", int64_t, 9, false)                                                           \
    X(packetImportIsSFDUWrapped, "packetImportIsSFDUWrapped", bool, false, false)                                      \
    X(packetImportHasUmsHeader, "packetImportHasUmsHeader", bool, false, false)                                        \
    X(packetImportIsBDSEmulator, "packetImportIsBDSEmulator", bool, false, false)                                      \
    X(packetImportIsADP, "packetImportIsADP", bool, false, false)                                                      \
    X(packetImportProjectName, "packetImportProjectName", std::string, std::string("Untitled"), false)                 \
    X(packetImportInstrumentClockEpoch, "packetImportInstrumentClockEpoch", Date, defaultInstrumentClockEpoch, false)  \
    X(packetInstrumentLaunchTime, "packetInstrumentLaunchTime", double, 0.0, false)                                    \
    X(packetImportInstrumentTimezone, "packetImportInstrumentTimezone", InstrumentTimezone, InstrumentTimezone::utc,   \
      false)                                                                                                           \
    X(packetImportMetaKernel, "packetImportMetaKernel", Optional<Path>, std::nullopt, false)                           \
    X(databaseUser, "databaseUser", std::string, std::string("haldenuser"), false)                                     \
    X(databaseHost, "databaseHost", std::string, std::string(defaultDatabaseHost), false)                              \
    X(databaseCompression, "databaseCompression", Compression, Compression::zlib, false)                               \
    X(accounts, "accounts", Accounts, Accounts{}, false)                                                               \
    X(currentAccount, "currentAccount", Optional<UUID>, std::nullopt, false)                                           \
    X(haldenQueryinstrument, "haldenQueryinstrument", InstrumentType, InstrumentType::tavo, false)                     \
    X(haldenQueryFSW, "haldenQueryFSW", int64_t, 9, false)                                                             \
    X(haldenQuerySelectAid, "haldenQuerySelectAid", bool, false, false)                                                \
    X(haldenQueryAid, "haldenQueryAid", int64_t, 0, false)                                                             \
    X(haldenQuerySelectDataSet, "haldenQuerySelectDataSet", bool, false, false)                                        \
    X(haldenQueryDataSet, "haldenQueryDataSet", std::string, std::string(), false)                                     \
    X(haldenQuerySelectTimeInterval, "haldenQuerySelectTimeInterval", bool, false, false)                              \
    X(haldenQueryTimeInterval, "haldenQueryTimeInterval", Dates, (Dates{launchStart, launchEnd}), false)

namespace Preferences {
using namespace PreferenceTypes;
// Turns a row into one handle: the spiceDirectory row becomes a Setting<Optional<Path>> named
// spiceDirectory, holding "projectSpiceDirectory" and true. Setting<T> stores just a string_view
// and a bool, with T no more than a tag, so the handle can be constexpr even for a T such as
// std::map. With inline, the source files that include this header share one object per handle.
// The fallback must stay unused here, since launchStart and launchEnd name nothing at namespace
// scope.
#define CORVALE_PREFERENCE_HANDLE(name, key, type, fallback, announcing)                                               \
    inline constexpr Setting<type> name{key, announcing};
// No semicolon follows because each expanded row ends with its own. The handles share one
// namespace, so a repeated name fails to compile, whereas a repeated key compiles and gives two
// handles with the same key; check a new key against the list by eye. The using directive above
// has to come first, as the rows write their types by the short names.
CORVALE_PREFERENCES(CORVALE_PREFERENCE_HANDLE)
#undef CORVALE_PREFERENCE_HANDLE
} // namespace Preferences

// One row of the table: key, handle name, whether it has no default, whether
// writing announces, and the stored form of its default (none when optional).
struct PreferenceRow {
    // The macro in preferenceTable() fills this struct by position, so the fields must stay in the
    // order key, name, isOptional, announces, storedDefault. Swapping the two views or the two
    // flags would still compile and mix up their values. The view points at a string literal from
    // the list, which lasts for the whole run, so a copied row stays valid.
    std::string_view key;
    // Made by the preprocessor from the handle's identifier, so renaming a handle changes this
    // text and leaves the key alone. The two differ in some rows: spiceMetaKernelRaw is stored
    // under "spiceMetaKernel", and rumaHkChannelRawConfigs under "rumaHkChannelConfigs". This text
    // therefore cannot stand in for the key when a stored value is looked up.
    std::string_view name;
    // Worked out from the declared type alone; the default is not consulted. The two columns must
    // be kept in step by hand, because a bool row with std::nullopt as its default would compile
    // too, giving false here and an empty storedDefault. A row meant to read as absent needs both
    // an Optional type and std::nullopt.
    bool isOptional = false;
    // Copied from the last column, like the flag in the handle. In bool rows the default stands
    // right before it and is easily confused with it: enablesBetaUpdates ends in false, true, so
    // it is off by default and announces, while packetImportIsOnSite ends in true, false, so it is
    // on by default and does not. The bookmark of the SPICE directory is a row of its own and does
    // not announce, although the directory does.
    bool announces = false;
    // The default after StoredForm<T>::store, where T is the type declared in the row and not that
    // of the literal: the 9 of packetImportFSW becomes an int64_t first. The value for
    // haldenQueryTimeInterval is made from the two dates passed to preferenceTable(), start before
    // end in the list, so tables built with different dates differ in that row.
    std::optional<Support::CodingValue> storedDefault;
};

// Every row, in table order, with the launch dates of this manager.
std::vector<PreferenceRow> preferenceTable(Support::Date launchStart, Support::Date launchEnd);

} // namespace Corvale
