#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

/// Named starting texts for the template files of new pages, grouped under name spaces that other design packages
/// register. A template says which producer classes, script engines and template file types it suits. Main thread
/// only.
namespace quenmar {

class TAbstractProducerTemplate {
public:
    virtual ~TAbstractProducerTemplate() = default;
    virtual std::string GetName() const { return {}; }
    /// The page's starting text for that producer and engine; false when there is none.
    virtual bool GetText(std::string_view componentClass, std::string_view scriptEngine, std::string& text,
                         std::string_view requiredTags) const;
    virtual bool SupportsClass(std::string_view componentClass) const;
    virtual bool SupportsScriptEngine(std::string_view engine) const;
    virtual bool IsDefault(std::string_view componentClass) const;
    virtual bool SupportsFileType(std::string_view fileType) const;
};

class TAbstractProducerTemplates {
public:
    virtual ~TAbstractProducerTemplates() = default;
    virtual int GetCount() const { return 0; }
    virtual const TAbstractProducerTemplate* GetTemplate(int) const { return nullptr; }
};

/// Owns its templates.
class TProducerTemplatesList : public TAbstractProducerTemplates {
public:
    void Add(std::unique_ptr<TAbstractProducerTemplate> producerTemplate) {
        FTemplates.push_back(std::move(producerTemplate));
    }
    int GetCount() const override { return static_cast<int>(FTemplates.size()); }
    const TAbstractProducerTemplate* GetTemplate(int index) const override { return FTemplates.at(index).get(); }

private:
    std::vector<std::unique_ptr<TAbstractProducerTemplate>> FTemplates;
};

/// A template whose text is a pattern, filled in with the producer's required tags as argument 0. It suits the classes
/// that descend from every class of requiredAncestors and, unless supportedClasses is empty, from one of those.
class TFormatProducerTemplate : public TAbstractProducerTemplate {
public:
    TFormatProducerTemplate(std::string name, TStrings supportedClasses, TStrings requiredAncestors,
                            TStrings templateFileTypes, bool isDefault);

    std::string GetName() const override { return FName; }
    bool GetText(std::string_view componentClass, std::string_view scriptEngine, std::string& text,
                 std::string_view requiredTags) const override;
    bool SupportsClass(std::string_view componentClass) const override;
    bool IsDefault(std::string_view) const override { return FDefault; }
    bool SupportsFileType(std::string_view fileType) const override;
    virtual std::string GetFormat() const = 0;

private:
    std::string FName;
    TStrings FSupportedClasses, FRequiredAncestors, FFileTypes;
    bool FDefault;
};

/// Suits only the engines of its list; the empty name stands for a page without scripts.
class TFormatProducerTemplateScript : public TFormatProducerTemplate {
public:
    /// Without engines it suits pages without scripts and JScript.
    TFormatProducerTemplateScript(std::string name, TStrings supportedClasses, TStrings requiredAncestors,
                                  TStrings templateFileTypes, bool isDefault, const TStrings* engines);
    bool SupportsScriptEngine(std::string_view engine) const override;

private:
    TStrings FEngines;
};

class TProducerTemplateString : public TFormatProducerTemplate {
public:
    TProducerTemplateString(std::string name, std::string text, TStrings supportedClasses = {},
                            TStrings requiredAncestors = {}, TStrings templateFileTypes = {}, bool isDefault = false)
        : TFormatProducerTemplate(std::move(name), std::move(supportedClasses), std::move(requiredAncestors),
                                  std::move(templateFileTypes), isDefault),
          FText(std::move(text)) {}
    std::string GetFormat() const override { return FText; }

private:
    std::string FText;
};

class TProducerTemplateScriptString : public TFormatProducerTemplateScript {
public:
    TProducerTemplateScriptString(std::string name, std::string text, TStrings supportedClasses,
                                  TStrings requiredAncestors, TStrings templateFileTypes, bool isDefault,
                                  const TStrings* engines = nullptr)
        : TFormatProducerTemplateScript(std::move(name), std::move(supportedClasses), std::move(requiredAncestors),
                                        std::move(templateFileTypes), isDefault, engines),
          FText(std::move(text)) {}
    std::string GetFormat() const override { return FText; }

private:
    std::string FText;
};

/// The text of a stream template: the whole stream, read from its start each time. An owned stream goes with the
/// template; a borrowed one must outlive it.
class TTemplateStreamSource {
public:
    explicit TTemplateStreamSource(std::unique_ptr<std::istream> owned)
        : FOwned(std::move(owned)), FStream(FOwned.get()) {}
    explicit TTemplateStreamSource(std::istream& borrowed) : FStream(&borrowed) {}
    std::string Text() const;

private:
    std::unique_ptr<std::istream> FOwned;
    std::istream* FStream;
};

class TProducerTemplateStream : public TFormatProducerTemplate {
public:
    template <typename Stream>
    TProducerTemplateStream(std::string name, Stream&& stream, TStrings supportedClasses = {},
                            TStrings requiredAncestors = {}, TStrings templateFileTypes = {}, bool isDefault = false)
        : TFormatProducerTemplate(std::move(name), std::move(supportedClasses), std::move(requiredAncestors),
                                  std::move(templateFileTypes), isDefault),
          FSource(std::forward<Stream>(stream)) {}
    std::string GetFormat() const override { return FSource.Text(); }

private:
    TTemplateStreamSource FSource;
};

class TProducerTemplateScriptStream : public TFormatProducerTemplateScript {
public:
    template <typename Stream>
    TProducerTemplateScriptStream(std::string name, Stream&& stream, TStrings supportedClasses,
                                  TStrings requiredAncestors, TStrings templateFileTypes, bool isDefault,
                                  const TStrings* engines = nullptr)
        : TFormatProducerTemplateScript(std::move(name), std::move(supportedClasses), std::move(requiredAncestors),
                                        std::move(templateFileTypes), isDefault, engines),
          FSource(std::forward<Stream>(stream)) {}
    std::string GetFormat() const override { return FSource.Text(); }

private:
    TTemplateStreamSource FSource;
};

/// The four templates of the package: the HTML and XSL standard pages, an XSL data packet and a blank page.
class TStandardProducerTemplates : public TProducerTemplatesList {
public:
    TStandardProducerTemplates();
};

/// Registering one templates object twice adds nothing. The registry does not own them.
void RegisterProducerTemplates(std::string_view nameSpace, const TAbstractProducerTemplates* templates);
/// Name spaces compare ignoring case.
void UnRegisterProducerTemplates(std::string_view nameSpace);
void EnumRegisteredProducerTemplates(
    const std::function<void(std::string_view nameSpace, const TAbstractProducerTemplates&)>& proc);
void EnumRegisteredProducerTemplatesOfClass(std::string_view componentClass,
                                            const std::function<void(const TAbstractProducerTemplate&)>& proc);

inline constexpr char sBlankTemplateName[] = "Blank";

}  // namespace quenmar
