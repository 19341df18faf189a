#pragma once
// What a project announces on its `status` subject: a processing error (with
// the error), a cancelled processing, or the "will" and "did" pair of a change
// to one part of the project, sent before and after that part changes. Two
// statuses are equal when their cases are, whatever errors they carry.

#include <exception>

namespace Corvale {

struct ProjectStatus {
    enum class Case {
        processingError,
        processingCancelled,
        projectWillChange,
        projectDidChange,
        spectraWillChange,
        spectraDidChange,
        auxiliaryDataWillChange,
        auxiliaryDataDidChange,
        plasmaParametersWillChange,
        plasmaParametersDidChange,
        gridParametersWillChange,
        gridParametersDidChange,
        labDataWillChange,
        labDataDidChange,
        lineShapesWillChange,
        lineShapesDidChange,
        spiceDataWillChange,
        spiceDataDidChange,
        spectraTimeRangeWillChange,
        spectraTimeRangeDidChange,
        selectionWillChange,
        selectionDidChange,
        lineCatalogWillChange,
        lineCatalogDidChange,
        clusterCatalogWillChange,
        clusterCatalogDidChange,
        spectrumTemplateWillChange,
        spectrumTemplateDidChange,
        compositionTypeCatalogWillChange,
        compositionTypeCatalogDidChange,
        targetWillChange,
        targetDidChange,
        spectrometerWillChange,
        spectrometerDidChange,
        templateDefinitionsWillChange,
        templateDefinitionsDidChange,
        labAcceleratorDefinitionsWillChange,
        labAcceleratorDefinitionsDidChange,
        lineShapeDefinitionsWillChange,
        lineShapeDefinitionsDidChange,
        packetDictionariesWillChange,
        packetDictionariesDidChange,
    };

    ProjectStatus(Case status) : status(status) {}
    static ProjectStatus processingError(std::exception_ptr error) {
        ProjectStatus s(Case::processingError);
        s.error = std::move(error);
        return s;
    }

    Case status;
    std::exception_ptr error; // processingError only

    friend bool operator==(const ProjectStatus& a, const ProjectStatus& b) { return a.status == b.status; }
};

} // namespace Corvale
