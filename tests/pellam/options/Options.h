/*
 * Supplies the fixture for the option tests: it sets up the platforms, the option manager and the
 * compiler task, then creates default project options and keeps their Base configuration at hand.
 */
#pragma once

#include "pellam/personality/options/ProjectOptions.h"
#include "tavrin/build/options/MSBuildTask.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tests/tavrin/groups/Groups.h"

namespace pellam {

/// The default options of a user who has never changed them.
class TOptionsTest : public TGroupTest {
protected:
    TOptionsTest() {
        InitPlatforms();
        InitOptionManager();
        Service<TOptionManager>()->RegisterTask(New<TMSBuildTask>("Quorvel.Build.Tasks.Sarvik.ormictask.xml"));
        Restart();
    }
    ~TOptionsTest() override {
        DoneOptionManager();
        DonePlatforms();
    }

    // Acts like a new start of the IDE: project and options are made afresh, so what a test still
    // finds afterwards was stored outside them. Base comes last because it is taken from the new
    // Options.
    void Restart() {
        DefaultProject = LoadDefaultProject();
        Options = CreateDefaultProjectOptions(sSarvikPersonality);
        Base = Configuration("Base");
    }
    Ref<IBuildConfiguration> Configuration(std::string_view name) const {
        return As<IProjectBuildConfigurations>(Options)->GetConfiguration(name);
    }

    Ref<TProjectOptions> Options;
    Ref<IBuildConfiguration> Base;
};

}  // namespace pellam
