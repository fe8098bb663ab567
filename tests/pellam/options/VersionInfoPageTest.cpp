/*
 * Checks the version info page on its widgets: a language typed into the combo box must show its
 * locale code in a label, and the caption of the DLL button must say shared library.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <memory>

#include "controls/PropertySheets.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

TEST(VersionInfoPage, NamesTheLanguageAndTheModuleAsALinuxUserDoes) {
    NeedApplication();
    InitAppIniFile();
    const std::unique_ptr<TPropertySheet> page(NewVersionInfoPage());
    auto* language = FindComponent<QComboBox>(page.get(), "LangID");
    auto* code = FindComponent<QLabel>(page.get(), "LocaleLabel");
    // A language can be typed by name or by its decimal number: 1031 gives de_DE just as German
    // does. An unknown one must empty the label, not leave the code of the row before it.
    const std::pair<const char*, const char*> cases[] = {
        {"German", "de_DE"}, {"English (US)", "en_US"}, {"1031", "de_DE"}, {"Klingon", ""}};
    for (const auto& [typed, shown] : cases) {
        SetText(language, typed);
        EXPECT_EQ(Text(code), shown) << typed;
    }
    EXPECT_EQ(Text(FindComponent<QAbstractButton>(page.get(), "DLL")), "Shared &library");
}

}  // namespace
}  // namespace pellam
