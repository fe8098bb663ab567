#pragma once

#include "tavrin/build/option-editors/OptionEditors.h"

/// The headings under which the rows of options stand.
namespace tavrin {

class THeadingProperty : public virtual IProperty {
public:
    TPropertyAttributes GetAttributes() override;

protected:
    /// The context is for the rows below it; its option is not used.
    explicit THeadingProperty(TOptionContext context) : FContext(std::move(context)) {}
    Ref<IProperty> RowOf(Ref<IOTAProjectOption> option) const;

    const TOptionContext FContext;
};

/// A group's options and then its subgroups, each by name.
class TOptionGroupProperty : public THeadingProperty {
public:
    TOptionGroupProperty(Ref<IOTAOptionGroup> group, std::string personality, TOptionContext context)
        : THeadingProperty(std::move(context)), FGroup(std::move(group)), FPersonality(std::move(personality)) {}

    std::string GetName() override;
    TIPropertyArray GetProperties() override { return FilterProperties(nullptr, {}); }
    /// Those that are valid for the project and platform or, without a project, for the personality.
    TIPropertyArray FilterProperties(const Ref<IOTAProject>& project, std::string_view platform);

private:
    Ref<IOTAOptionGroup> FGroup;
    std::string FPersonality;
};

/// The options that a configuration sets itself, each under its task.
class TConfigurationProperty : public THeadingProperty {
public:
    explicit TConfigurationProperty(TOptionContext context) : THeadingProperty(std::move(context)) {}

    std::string GetName() override;
    TIPropertyArray GetProperties() override;
    TPropertyStyle GetStyle() override { return {.NameColor = clWindowText}; }
};

class TTaskProperty : public TConfigurationProperty {
public:
    TTaskProperty(Ref<IOTATask> task, TOptionContext context)
        : TConfigurationProperty(std::move(context)), FTask(std::move(task)) {}

    std::string GetName() override { return FTask->Description(); }
    TIPropertyArray GetProperties() override { return FRows; }
    Ref<IProperty> AddProperty(std::string_view name);

private:
    Ref<IOTATask> FTask;
    TIPropertyArray FRows;
};

}  // namespace tavrin
