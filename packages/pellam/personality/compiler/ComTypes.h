/*
 * Gives the compiler personality one set of types for what a compiler option can be: kinds of
 * tool, target and map file, sets of output flags, switch values and warnings. It holds no logic,
 * but two parts depend on each other: a TWarningCode serves as the index of its text in
 * WarningString, so the enumeration and the array must change together.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/FlagSet.h"
#include "compiler/CompResult.h"

/// The vocabulary that the compiler shares with its options.
namespace pellam {

using ormic::TCompResult;
using ormic::TMainFileKind;

/// The tool that a message comes from.
enum class TCompType { None, Pascal, Cpp, Asm, Rc, Linker, StaticLibrary, IDL };

enum class TTarget { Console, GUI };
enum class TPEPlatform { AnyCpu, X86, X64 };
// None comes first and is therefore zero, so a value-initialized setting asks for no map file.
enum class TMapFile { None, Segments, Publics, Detailed };
// Unlike the enumerations above, these are held in a set, TObjOutput, so several can apply at
// once.
enum class TObjOutputFlag { C, CPP, Namespace, VIRDEF, ExportAll, GenPkgAll };
using TObjOutput = TFlagSet<TObjOutputFlag>;

/// One value for each switch letter, from "A".
using TDirectiveToggles = std::array<uint8_t, 26>;

// clang-format off
enum class TWarningCode {
    // The position is the meaning here: SymbolDeprecated is 0 and HresultCompat is 8, and
    // WarningString[8] is "HRESULT_COMPAT". A code put in anywhere but at the same place in both
    // lists shifts the text of those after it.
    SymbolDeprecated, SymbolLibrary, SymbolPlatform, SymbolExperimental, UnitLibrary, UnitPlatform, UnitDeprecated,
    UnitExperimental, HresultCompat, HidingMember, HiddenVirtual, Garbage, BoundsError, ZeroNilCompat,
    StringConstTrunced, ForLoopVarVarpar, TypedConstVarpar, AsgToTypedConst, CaseLabelRange, ForVariable,
    ConstructingAbstract, ComparisonFalse, ComparisonTrue, ComparingSignedUnsigned, CombiningSignedUnsigned,
    UnsupportedConstruct, FileOpen, FileOpenUnitsrc, BadGlobalSymbol, DuplicateCtorDtor, InvalidDirective,
    PackageNoLink, PackagedThreadvar, ImplicitImport, HppemitIgnored, NoRetval, UseBeforeDef, ForLoopVarUndef,
    // Capitals follow the underscores of the texts: ImagebaseMultiple has a small b because its
    // text is "IMAGEBASE_MULTIPLE".
    UnitNameMismatch, NoCfgFileFound, ImplicitVariants, UnicodeToLocale, LocaleToUnicode, ImagebaseMultiple,
    SuspiciousTypecast, PrivatePropaccessor, UnsafeType, UnsafeCode, UnsafeCast, OptionTruncated, WidecharReduced,
    DuplicatesIgnored, UnitInitSeq, LocalPinvoke, MessageDirective, TypeinfoImplicitlyAdded, ReslinkWarning,
    ImplicitStringCast, ImplicitStringCastLoss, ExplicitStringCast, ExplicitStringCastLoss, CvtWcharToAchar,
    CvtNarrowingStringLost, CvtAcharToWchar, CvtWideningStringLost, XmlWhitespaceNotAllowed, XmlUnknownEntity,
    // XmlNoMatchingParm is 72, hence the array size of 73. With a new code the size must grow too:
    // an array with too few texts still compiles and leaves empty ones at its end.
    XmlInvalidNameStart, XmlInvalidName, XmlExpectedCharacter, XmlCrefNoResolve, XmlNoParm, XmlNoMatchingParm
};

/// As "{$WARN}" and the option names have them, in the order of TWarningCode.
inline constexpr std::array<std::string_view, 73> WarningString = {
    "SYMBOL_DEPRECATED", "SYMBOL_LIBRARY", "SYMBOL_PLATFORM", "SYMBOL_EXPERIMENTAL", "UNIT_LIBRARY",
    "UNIT_PLATFORM", "UNIT_DEPRECATED", "UNIT_EXPERIMENTAL", "HRESULT_COMPAT", "HIDING_MEMBER", "HIDDEN_VIRTUAL",
    "GARBAGE", "BOUNDS_ERROR", "ZERO_NIL_COMPAT", "STRING_CONST_TRUNCED", "FOR_LOOP_VAR_VARPAR",
    "TYPED_CONST_VARPAR", "ASG_TO_TYPED_CONST", "CASE_LABEL_RANGE", "FOR_VARIABLE", "CONSTRUCTING_ABSTRACT",
    "COMPARISON_FALSE", "COMPARISON_TRUE", "COMPARING_SIGNED_UNSIGNED", "COMBINING_SIGNED_UNSIGNED",
    "UNSUPPORTED_CONSTRUCT", "FILE_OPEN", "FILE_OPEN_UNITSRC", "BAD_GLOBAL_SYMBOL", "DUPLICATE_CTOR_DTOR",
    "INVALID_DIRECTIVE", "PACKAGE_NO_LINK", "PACKAGED_THREADVAR", "IMPLICIT_IMPORT", "HPPEMIT_IGNORED", "NO_RETVAL",
    "USE_BEFORE_DEF", "FOR_LOOP_VAR_UNDEF", "UNIT_NAME_MISMATCH", "NO_CFG_FILE_FOUND", "IMPLICIT_VARIANTS",
    "UNICODE_TO_LOCALE", "LOCALE_TO_UNICODE", "IMAGEBASE_MULTIPLE", "SUSPICIOUS_TYPECAST", "PRIVATE_PROPACCESSOR",
    "UNSAFE_TYPE", "UNSAFE_CODE", "UNSAFE_CAST", "OPTION_TRUNCATED", "WIDECHAR_REDUCED", "DUPLICATES_IGNORED",
    "UNIT_INIT_SEQ", "LOCAL_PINVOKE", "MESSAGE_DIRECTIVE", "TYPEINFO_IMPLICITLY_ADDED", "RESLINK_WARNING",
    "IMPLICIT_STRING_CAST", "IMPLICIT_STRING_CAST_LOSS", "EXPLICIT_STRING_CAST", "EXPLICIT_STRING_CAST_LOSS",
    "CVT_WCHAR_TO_ACHAR", "CVT_NARROWING_STRING_LOST", "CVT_ACHAR_TO_WCHAR", "CVT_WIDENING_STRING_LOST",
    "XML_WHITESPACE_NOT_ALLOWED", "XML_UNKNOWN_ENTITY", "XML_INVALID_NAME_START", "XML_INVALID_NAME",
    "XML_EXPECTED_CHARACTER", "XML_CREF_NO_RESOLVE", "XML_NO_PARM", "XML_NO_MATCHING_PARM"
};
// clang-format on

}  // namespace pellam
