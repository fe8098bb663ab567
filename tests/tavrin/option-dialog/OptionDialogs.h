/*
 * Gives the option tests a project with two configurations, a lookup of controls by name and
 * optional screenshots.
 */
#pragma once

#include "tavrin/build/option-editors/OptionValueEditors.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/configurations/Configurations.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {

/// A project with the configurations Debug and Release.
class TOptionDialogTest : public TConfigurationTest {
protected:
    TOptionDialogTest() { InitOptionEditors(); }

    template <class T = QWidget>
    static T* Find(QWidget& window, std::string_view name) {
        return FindComponent<T>(&window, name);
    }
    static void Shot(QWidget& window, const std::string& name) {
        // Lets pending layout and painting finish before the grab. The events are handled even
        // when LINTERA_SHOTS is unset and no picture is saved.
        QApplication::processEvents();
        if (const char* folder = std::getenv("LINTERA_SHOTS"))
            window.grab().save(ToQt(JoinPath(folder, name + ".png")));
    }

    // Members are initialised in this order, and tests rely on it: the dialog's configuration box
    // has Debug at 1 and Release at 2.
    Ref<IBuildConfiguration> Debug = Set->AddConfiguration(sDebug, Base);
    Ref<IBuildConfiguration> Release = Set->AddConfiguration(sRelease, Base);
};

}  // namespace tavrin
