/*
 * Holds the reserved words of the languages as plain texts, one per language, with words parted by
 * single spaces. The highlighters hand them to TReservedWords together with a case rule, and that
 * rule decides whether the spelling here has to match exactly. Each text is joined from adjacent
 * literals, so every piece but the last must end in a space: without it the last word of one row
 * and the first of the next would become one word. The order of the words follows no strict rule,
 * so nothing should rely on it being alphabetical.
 */
#pragma once

#include <string_view>

namespace tavrin {

// Matched without regard to case. Words that are reserved only in a certain place are left out on
// purpose of that place: "read", "write" and "stored" in a property, "name" among exports,
// "contains" and "requires" in a package. TPascalLine tests those itself, and adding them here
// would colour them as reserved in ordinary code as well.
inline constexpr std::string_view PascalWords =
    "absolute abstract and array as asm assembler automated begin case cdecl class const constructor deprecated "
    "destructor dispid dispinterface div do downto dynamic else end except experimental export exports external far "
    "file final finalization finally for forward function goto if implementation in inline inherited initialization "
    "interface is label library message mod near nil not object of on operator or out overload override packed "
    "pascal private platform procedure program property protected public published raise record register "
    "reintroduce repeat resourcestring set shl shr safecall sealed static stdcall strict string then threadvar to "
    "try type unit unsafe until uses var varargs virtual while winapi with xor";

// Matched with case, so "Class" is not "class", and "_Bool" needs its capital. Spellings that
// differ in their leading underscores are separate words and need separate entries, as "asm",
// "_asm" and "__asm" have. Besides the keywords of C and C++ it holds compiler extensions and type
// trait names such as "__is_enum".
inline constexpr std::string_view CppWords =
    "__asm __automated __cdecl __classid __closure __declspec __dispid __except __export __fastcall __fastthis "
    "__finally __fortran __inline __int8 __int16 __int32 __int64 __import __msfastcall __msreturn __pascal "
    "__property __published __rtti __slowthis __stdcall __thread __try __uuidof _asm _cdecl _export _fastcall "
    "_fortran _import _pascal _stdcall asm auto bool break case catch cdecl char class const const_cast continue "
    "default delete do double dynamic_cast else enum explicit extern export false float for friend goto if inline "
    "int long mutable namespace new operator pascal private protected public register reinterpret_cast return short "
    "signed sizeof static static_cast struct switch template this throw true try typedef typeid typename union "
    "unsigned using virtual void volatile wchar_t while alignof decltype deleted nullptr static_assert char16_t "
    "char32_t __is_lvalue_expr __is_rvalue_expr __is_complete_type __is_void __is_integral __is_floating_point "
    "__is_array __is_enum __is_union __is_class __is_function __is_reference __is_lvalue_reference "
    "__is_rvalue_reference __is_arithmetic __is_fundamental __is_object __is_scalar __is_compound __is_pointer "
    "__is_member_object_pointer __is_member_function_pointer __is_member_pointer __is_const __is_volatile "
    "__is_empty __is_polymorphic __is_abstract __is_trivial __is_standard_layout __is_pod "
    "__has_trivial_default_constructor __has_trivial_copy_constructor __has_trivial_assign __has_trivial_destructor "
    "__has_nothrow_default_constructor __has_nothrow_copy_constructor __has_nothrow_assign __has_virtual_destructor "
    "__is_signed __is_unsigned __array_rank __array_extent __is_same __is_base_of __is_convertible __classmethod "
    "alignas constexpr axiom concept concept_map requires late_check thread_local _Bool _Complex _Imaginary "
    "restrict";

// Matched with case. Words that C# treats as keywords only in some contexts, such as "get", "set",
// "add", "remove" and "partial", stand in the same list as "class" and "while", with nothing to
// tell the two kinds apart.
inline constexpr std::string_view CSharpWords =
    "abstract add as base bool break byte case catch char checked class const continue decimal default delegate do "
    "double else enum event explicit extern false finally fixed float for foreach get goto if implicit in int "
    "interface internal is lock long namespace new null object operator out override params partial private "
    "protected public readonly ref remove return sbyte sealed set short sizeof stackalloc static string struct "
    "switch this throw true try typeof uint ulong unchecked unsafe ushort using virtual volatile void while";

// Matched with case, as for the whole C family. "TRUE" and "FALSE" are therefore written in
// capitals, and changing the case of an entry changes what it matches.
inline constexpr std::string_view IDLWords =
    "any array attribute boolean case char coclass const context default dispinterface double enum exception FALSE "
    "fixed float in inout interface library long longlong module octet oneway out raises readonly retval sequence "
    "short string struct switch TRUE typedef ulong union unsigned void wchar wstring";

// Matched without regard to case; the capitals are only a way of writing. The SQL scanner takes
// letters, digits, "_" and "@" as one word, so "ENTRY_POINT" can be an entry, and "CURRENT_DATE"
// is looked up whole and is not taken for "CURRENT".
inline constexpr std::string_view SQLWords =
    "ACTIVE ALL AFTER ALTER AND ANY AS ASC ASCENDING AT AUTO AUTOINC BASE_NAME BEFORE BEGIN BETWEEN BOTH BY CACHE "
    "CAST CHECK COLUMN COMMIT COMMITTED COMPUTED CONDITIONAL CONSTRAINT CONTAINING COUNT CREATE CURRENT CURSOR "
    "DATABASE SCHEMA DEBUG DECLARE DEFAULT DELETE DESC DESCENDING DISTINCT DO DOMAIN DROP ELSE END ENTRY_POINT "
    "ESCAPE EXCEPTION EXECUTE EXISTS EXIT EXTERNAL EXTRACT FILTER FOR FOREIGN FROM FULL FUNCTION GENERATOR GRANT "
    "GROUP HAVING IF IN INACTIVE INDEX INNER INSERT INTO IS ISOLATION JOIN KEY NULL LEADING LEFT LEVEL LIKE MERGE "
    "NAMES NO NOT OF ON ONLY OR ORDER OUTER PARAMETER PASSWORD PIVOT PLAN POSITION PROCEDURE PROTECTED PRIMARY "
    "PRIVILEGES READ RETAIN RETURNS REVOKE RIGHT ROLLBACK SELECT SET SHARED SHADOW SNAPSHOT SOME SUSPEND TABLE THEN "
    "TO TRAILING TRANSFORM TRANSACTION TRIGGER UNCOMMITTED UNION UNIQUE UPDATE USER USING VIEW WAIT WHEN WHERE "
    "WHILE WITH WORK";

// Matched with case. The scanner's words consist of ASCII letters, digits and "_", so an entry
// with any other character could not be found.
inline constexpr std::string_view JavaScriptWords =
    "abstract boolean break byte case catch char class const continue default delete do double else extends false "
    "final finally float for function goto if implements import in instanceof int interface long native new null "
    "package private protected public return short static super switch synchronized this throw throws transient "
    "true try typeof var void while with";

// Matched with case, constants such as "E_ALL" and "__LINE__" included. A name after "$" does not
// reach this list: the scanner paints "$class" whole as an identifier, though "class" is an entry.
inline constexpr std::string_view PHPWords =
    "abstract array and as break case catch class clone const continue declare default die do echo else elseif "
    "empty enddeclare endfor endforeach endif endswitch endwhile eval E_ALL E_PARSE E_ERROR E_WARNING exception "
    "exit extends FALSE final for foreach function if unset implements include include_once interface isset global "
    "list new not or PHP_OS PHP_VERSION php_user_filter print private protected public require require_once return "
    "static switch this throw try TRUE use var xor virtual while __FUNCTION__ __CLASS__ __METHOD__ __FILE__ "
    "__LINE__";

// Names of style properties, matched without regard to case and shared by the style sheet and HTML
// highlighters. The style scanner counts "-" as part of a name, so "border-top-color" is looked up
// as one word and needs its own entry beside "border-top" and "border". It does not count "_", so
// an entry with an underscore would not be found.
inline constexpr std::string_view StyleSheetWords =
    "behavior ime-mode layout-grid layout-grid-char layout-grid-line layout-grid-mode layout-grid-type line-break "
    "text-autospace text-justify text-kashida-space text-underline-position word-break word-wrap writing-mode "
    "background-position-x background-position-y layout-flow scrollbar-3dlight-color scrollbar-arrow-color "
    "scrollbar-base-color scrollbar-darkshadow-color scrollbar-face-color scrollbar-highlight-color "
    "scrollbar-shadow-color scrollbar-track-color zoom overflow-x overflow-y filter azimuth background "
    "background-attachment background-color background-image background-position background-repeat border "
    "border-collapse border-color border-spacing border-style border-top border-right border-bottom border-left "
    "border-top-color border-right-color border-bottom-color border-left-color border-top-style border-right-style "
    "border-bottom-style border-left-style border-top-width border-right-width border-bottom-width "
    "border-left-width border-width bottom caption-side clear clip color content counter-increment counter-reset "
    "cue cue-after cue-before cursor direction display elevation empty-cells float font font-family font-size "
    "font-size-adjust font-stretch font-style font-variant font-weight height left letter-spacing line-height "
    "list-style list-style-image list-style-position list-style-type margin margin-top margin-right margin-bottom "
    "margin-left marker-offset marks max-height max-width min-height min-width orphans outline outline-color "
    "outline-style outline-width overflow padding padding-top padding-bottom padding-left padding-right page "
    "page-break-after page-break-before page-break-inside pause pause-after pause-before pitch pitch-range "
    "play-during position quotes richness right size speak speak-header speak-numeral speak-punctuation speech-rate "
    "stress table-layout text-align text-decoration text-indent text-shadow text-transform top unicode-bidi "
    "vertical-align visibility voice-family volume white-space widows width word-spacing z-index";

}  // namespace tavrin
