/*
 * Gives captions distinct "&" hotkeys in two passes. AssignHotkeys first lets captions keep the
 * keys they already mark, in list order, and collects the rest as pending. BestAttempt then deals
 * the keys still free to the pending ones through TryInOrder, in a new order each round, and keeps
 * the round that served the most. The string of free keys links the passes: a key that is taken is
 * erased from it.
 */
#include "tavrin/services/ui/Mnemonics.h"

namespace tavrin {
namespace {

/// The offset of the first "&" that is not half of an "&&", or npos.
size_t FindHotkeyMark(std::string_view caption) {
    size_t mark = caption.find('&');
    while (mark != std::string::npos && caption.substr(mark).starts_with("&&"))
        mark = caption.find('&', mark + 2);
    // An "&" at the very end marks nothing, so callers may read the character at mark + 1.
    return mark != std::string::npos && mark + 1 < caption.size() ? mark : std::string::npos;
}

std::string WithoutHotkey(std::string caption) {
    for (size_t mark; (mark = FindHotkeyMark(caption)) != std::string::npos;)
        caption.erase(mark, 1);
    return caption;
}

bool TakeHotkey(std::string& available, char key) {
    return std::erase(available, AsciiUpper(key)) > 0;
}

bool NeedsBrackets(std::string_view caption) {
    constexpr unsigned char FourByteLead = 0xF0;
    return std::ranges::any_of(caption, [](unsigned char c) { return c >= FourByteLead; });
}

std::string WithBracketedHotkey(std::string caption, char key) {
    // The hotkey goes before closing dots: "Save..." with the key 's' becomes "Save(&S)...".
    const size_t end = caption.size() - (caption.ends_with("...") ? 3 : 0);
    return caption.insert(end, {'(', '&', AsciiUpper(key), ')'});
}

struct TAttempt {
    /// New captions, by index.
    std::map<size_t, std::string> Assigned;
    std::vector<size_t> Failed;
    std::string Available;
};

TAttempt TryInOrder(const TStrings& captions, const std::vector<size_t>& order, std::string available, bool farEast) {
    TAttempt attempt{.Available = std::move(available)};
    for (size_t index : order) {
        std::string caption = WithoutHotkey(captions[index]);
        // The search claims as it goes: TakeHotkey erases the key it finds, and the search ends at
        // the first success, so a caption uses up one key at most.
        auto key = std::ranges::find_if(caption, [&](char c) { return TakeHotkey(attempt.Available, c); });
        if (key == caption.end())
            attempt.Failed.push_back(index);
        else if (farEast && NeedsBrackets(caption))
            attempt.Assigned[index] = WithBracketedHotkey(caption, *key);
        else
            attempt.Assigned[index] = caption.insert(key - caption.begin(), "&");
    }
    return attempt;
}

/// Those that went without choose first in the next attempt.
TAttempt BestAttempt(const TStrings& captions, std::vector<size_t> order, const std::string& available, bool farEast) {
    TAttempt best{.Failed = order, .Available = available};
    // With only A and B free, "AB" takes A and leaves "A" without; the second round asks "A"
    // first, and "AB" then takes B.
    for (size_t round = 0; round < order.size() && !best.Failed.empty(); ++round) {
        const TAttempt attempt = TryInOrder(captions, order, available, farEast);
        if (attempt.Assigned.size() > best.Assigned.size())
            best = attempt;
        std::erase_if(order, [&](size_t index) { return !attempt.Assigned.contains(index); });
        order.insert(order.begin(), attempt.Failed.begin(), attempt.Failed.end());
    }
    return best;
}

}  // namespace

TStrings AssignHotkeys(TStrings captions, bool farEast) {
    std::string available(ValidMenuHotkeys);
    std::vector<size_t> pending;
    for (size_t index = 0; index < captions.size(); ++index) {
        const size_t mark = FindHotkeyMark(captions[index]);
        const char key = mark == std::string::npos ? 0 : AsciiUpper(captions[index][mark + 1]);
        // A mark on a character outside ValidMenuHotkeys stays as it is and is not checked for
        // duplicates.
        if (!key || (ValidMenuHotkeys.find(key) != std::string::npos && !TakeHotkey(available, key)))
            pending.push_back(index);
    }

    TAttempt best = BestAttempt(captions, pending, available, farEast);
    for (auto& [index, caption] : best.Assigned)
        captions[index] = std::move(caption);
    // These found no free key in their own text, so a bracketed one comes from the end of what is
    // left, Z before Y.
    for (size_t index : best.Failed)
        if (farEast && !ContainsStr(captions[index], "&") && !best.Available.empty()) {
            if (NeedsBrackets(captions[index]))
                captions[index] = WithBracketedHotkey(captions[index], best.Available.back());
            best.Available.pop_back();
        }
    return captions;
}

}  // namespace tavrin
