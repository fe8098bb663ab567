#pragma once

#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"
#include "plugin-api/Services.h"

inline namespace dravel {

inline constexpr char sDefaultPersonality[] = "Default.Personality";
inline constexpr char sSarvikPersonality[] = "Sarvik.Personality";

struct EPersonalityException : Exception {
    using Exception::Exception;
};

/// Whether a file trait that a personality lacks is also looked for in the default personality.
enum class TUseDefault { No, Yes };

/// The language front ends, and the traits through which each supplies what varies by language. A personality trait
/// belongs to the personality as a whole; a file trait to one of its file types, which owns a list of extensions.
///
/// Names and extensions ignore case. Adding anything registers the personality, and the first one other than the
/// default becomes current. Look-ups are safe on any thread; changes belong to the main thread.
struct IOTAPersonalityServices : virtual IInterface {
    virtual TStrings GetPersonalities() = 0;
    /// Answers its index.
    virtual int AddPersonality(std::string_view personality) = 0;
    virtual void RemovePersonality(std::string_view personality) = 0;
    virtual bool IsRegistered(std::string_view personality) = 0;
    /// Whether it is empty, or registered and able to create projects.
    virtual bool PersonalityExists(std::string_view personality) = 0;
    /// Throws EPersonalityException when it is not registered, as do SetCurrentPersonality and the getters of traits.
    virtual int GetPersonalityIndex(std::string_view personality) = 0;

    virtual std::string GetCurrentPersonality() = 0;
    virtual void SetCurrentPersonality(std::string_view personality) = 0;
    /// Makes the first personality that has the trait current.
    virtual bool SelectPersonality(TInterfaceId trait) = 0;

    /// Throws EListError when the personality has that trait already.
    virtual void AddPersonalityTrait(std::string_view personality, TInterfaceId id, Ref<IInterface> trait) = 0;
    virtual void RemovePersonalityTrait(std::string_view personality, TInterfaceId id) = 0;
    virtual Ref<IInterface> GetTrait(std::string_view personality, TInterfaceId id) = 0;
    /// As GetTrait, but a personality that is not registered just has none.
    virtual Ref<IInterface> FindTrait(std::string_view personality, TInterfaceId id) = 0;

    /// Answers its index within the personality.
    virtual int AddFileType(std::string_view personality, std::string_view fileType) = 0;
    virtual void RemoveFileType(std::string_view personality, std::string_view fileType) = 0;
    /// Takes ".pas;.inc". When another type of the personality has one of them, this type keeps none of them and
    /// EPersonalityException is thrown.
    virtual void AddFileExtensions(std::string_view personality, std::string_view fileType,
                                   std::string_view extensions) = 0;
    virtual void RemoveFileExtensions(std::string_view personality, std::string_view fileType,
                                      std::string_view extensions) = 0;

    virtual void AddFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id,
                              Ref<IInterface> trait) = 0;
    virtual void RemoveFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id) = 0;
    virtual Ref<IInterface> GetFileTrait(std::string_view personality, std::string_view fileName, TInterfaceId id,
                                         TUseDefault useDefault) = 0;
    /// With TUseDefault::Yes the default personality's trait for files without an extension counts for every file.
    virtual bool SupportsFileTrait(std::string_view personality, std::string_view fileName, TInterfaceId id,
                                   TUseDefault useDefault) = 0;

    /// That of the project which holds the file, else the first but the default one to know its extension, else none.
    virtual std::string GetFilePersonality(std::string_view fileName) = 0;
    /// Looks only in the personality of the project which holds the file; without one in all, the default one last.
    virtual Ref<IInterface> FindFileTrait(std::string_view fileName, TInterfaceId id) = 0;

    // The same, for a trait whose type is known.

    template <class I>
    void AddPersonalityTrait(std::string_view personality, const Ref<I>& trait) {
        AddPersonalityTrait(personality, TInterfaceId::Of<I>(), trait);
    }
    template <class I>
    void RemovePersonalityTrait(std::string_view personality) {
        RemovePersonalityTrait(personality, TInterfaceId::Of<I>());
    }
    template <class I>
    Ref<I> GetTrait(std::string_view personality) {
        return Supports<I>(GetTrait(personality, TInterfaceId::Of<I>()));
    }
    template <class I>
    Ref<I> FindTrait(std::string_view personality) {
        return Supports<I>(FindTrait(personality, TInterfaceId::Of<I>()));
    }
    /// Of the current personality.
    template <class I>
    Ref<I> FindTrait() {
        return FindTrait<I>(GetCurrentPersonality());
    }
    template <class I>
    void AddFileTrait(std::string_view personality, std::string_view fileType, const Ref<I>& trait) {
        AddFileTrait(personality, fileType, TInterfaceId::Of<I>(), trait);
    }
    template <class I>
    void RemoveFileTrait(std::string_view personality, std::string_view fileType) {
        RemoveFileTrait(personality, fileType, TInterfaceId::Of<I>());
    }
    template <class I>
    Ref<I> GetFileTrait(std::string_view personality, std::string_view fileName,
                        TUseDefault useDefault = TUseDefault::No) {
        return Supports<I>(GetFileTrait(personality, fileName, TInterfaceId::Of<I>(), useDefault));
    }
    template <class I>
    Ref<I> FindFileTrait(std::string_view fileName) {
        return Supports<I>(FindFileTrait(fileName, TInterfaceId::Of<I>()));
    }
};

/// Name the trait when adding one: `PersonalityServices()->AddPersonalityTrait<IFooTrait>(name, New<TFoo>());`
inline Ref<IOTAPersonalityServices> PersonalityServices() {
    return Service<IOTAPersonalityServices>();
}

}  // namespace dravel
