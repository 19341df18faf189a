// The one compiled coder of each record of the remote databases; their
// headers declare them `extern template`.

#include "remote-model/KeyedRecord.hpp"

#include "remote-model/AccessTokenDTO.hpp"
#include "remote-model/HaldenCompositionTypeDTO.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"
#include "remote-model/HaldenEventDTO.hpp"
#include "remote-model/HaldenInstrumentDTO.hpp"
#include "remote-model/HaldenLineDTO.hpp"
#include "remote-model/HaldenLineTypeDTO.hpp"
#include "remote-model/HaldenMaterialDTO.hpp"
#include "remote-model/HaldenOrbitDTO.hpp"
#include "remote-model/HaldenPacketDTO.hpp"
#include "remote-model/HaldenProcessingDTO.hpp"
#include "remote-model/HaldenSnapshotDTO.hpp"
#include "remote-model/HaldenStatisticsDTO.hpp"
#include "remote-model/HaldenStatusDTO.hpp"
#include "remote-model/HaldenTargetDTO.hpp"
#include "remote-model/HaldenWaveformDTO.hpp"
#include "remote-model/HaldenWaveformDefinitionDTO.hpp"
#include "remote-model/PageDTO.hpp"
#include "remote-model/QOREventDTO.hpp"
#include "remote-model/QORLineDTO.hpp"

// An explicit instantiation definition makes the compiler emit both `encode` and `decode` of the
// named record in this object file. A new record needs two steps: the `extern template`
// declaration in its header and a line here. With the declaration alone, the files that code the
// record compile but fail to link. Each record may be instantiated only once in the whole program.
template struct HaldenModels::RecordCoder<HaldenModels::AccessTokenDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::RegistrationTokenDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::UserContent>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenCompositionTypeDTO>;
// The order of these lines doesn't matter. A record that holds another one reaches it through
// `Support::Coding`, which calls the nested record's `RecordCoder`, and the linker joins the two
// wherever they are instantiated.
template struct HaldenModels::RecordCoder<HaldenModels::HaldenDataSetDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenEventDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenInstrumentDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenLineDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenLineTypeDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenMaterialDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenOrbitDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenPacketDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenProcessingDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenSnapshotDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenStatisticsDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenStatusDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenTargetDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenWaveformDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::HaldenWaveformDefinitionDTO>;
// Instantiation compiles both bodies over the whole `fields()` table, so a member type that the
// coder cannot write or read stops the build here, even if no caller codes that record yet.
template struct HaldenModels::RecordCoder<HaldenModels::PageMetadata>;
template struct HaldenModels::RecordCoder<HaldenModels::QOREventDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::QORAuxiliaryDTO>;
template struct HaldenModels::RecordCoder<HaldenModels::QORLineDTO>;
