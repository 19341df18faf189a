#pragma once
// A run of auxiliary charge evaluations over many events (the event records
// evaluating a whole project): while one lives on a thread, each conversion
// table file that the evaluations on that thread read is checked for a change
// once, at its first use in the batch, instead of at every evaluation. A table
// that this process saves meanwhile is read again; one changed on disk by
// someone else is seen by the next batch. Batches nest; the outermost one
// ends the batch. Outside a batch every evaluation checks its table's file.
//
//   {
//       const DovArerevid::AuxiliaryEvaluationBatch batch;
//       for (const auto& record : records) record->evaluateFeatures(channel, flags, impactTime);
//   }

namespace DovArerevid {

class AuxiliaryEvaluationBatch {
public:
    AuxiliaryEvaluationBatch();
    ~AuxiliaryEvaluationBatch();
    AuxiliaryEvaluationBatch(const AuxiliaryEvaluationBatch&) = delete;
    AuxiliaryEvaluationBatch& operator=(const AuxiliaryEvaluationBatch&) = delete;
};

} // namespace DovArerevid
