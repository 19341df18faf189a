#pragma once
// A Tavo project ("Run 7", instrument clock of epoch 2001-01-01) with what a viewer
// window is opened with: the application model and its notification centre, a
// time set-up, preferences in memory and a settings file in a temporary
// folder. The executed-command and instrument-event window tests fill it.

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "Support/core/concurrency/NotificationCenter.hpp"
#include "app/project/Project.hpp"
#include "app/settings/MemorySettingsStore.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

struct ViewerProject {
    std::shared_ptr<Support::NotificationCenter> center = Support::NotificationCenter::make();
    Corvale::CorvaleAppModel appModel{*center};
    std::shared_ptr<Corvale::Project> project = std::make_shared<Corvale::Project>();
    std::shared_ptr<Corvale::TimeSetup> timeSetup;
    Corvale::PreferenceManager preferences{std::make_shared<Corvale::MemorySettingsStore>()};
    QTemporaryDir directory;
    QString settingsFile = directory.filePath("Settings.ini");

    ViewerProject() {
        project->spectrometerFamily.write("TAVO");
        project->projectName.write("Run 7");
        project->instrumentClockEpoch.write(Support::Date(0.0));
        timeSetup = std::make_shared<Corvale::TimeSetup>(project);
    }
};
