#include "pellam/personality/options/pages/FormLists.h"

#include <algorithm>

#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

bool HasDesignedForms(IProject& project) {
    const std::string designer = project.GetDesignerType();
    return designer == "sfm" || designer == "cfm";
}

TFormLists::TFormLists(TStrings autoCreate, const TStrings& all, TStrings mainCandidates)
    : FAutoCreate(std::move(autoCreate)), FMainCandidates(std::move(mainCandidates)) {
    for (const std::string& name : all)
        if (IndexText(name, FAutoCreate) < 0)
            FAvailable.push_back(name);
}

TFormLists TFormLists::Of(IApplicationProject& project) {
    TStrings all, plain;
    for (const auto& entry : project.GetFormList()) {
        all.push_back(entry->FormName);
        if (entry->DesignClass.empty())
            plain.push_back(entry->FormName);
    }
    return {project.GetCreateFormList(), all, plain};
}

std::string TFormLists::MainForm() const {
    for (const std::string& name : FAutoCreate)
        if (const int index = IndexText(name, FMainCandidates); index >= 0)
            return FMainCandidates[index];
    return {};
}

void TFormLists::MoveTo(TStrings& target, TStrings names, size_t position) {
    const auto moves = [&names](const std::string& name) { return IndexText(name, names) >= 0; };
    position = std::min(position, target.size());
    position -= std::count_if(target.begin(), target.begin() + position, moves);
    std::erase_if(FAutoCreate, moves);
    std::erase_if(FAvailable, moves);
    target.insert(target.begin() + position, names.begin(), names.end());
}

}  // namespace pellam
