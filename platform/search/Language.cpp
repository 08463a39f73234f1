// Language.cpp - language codes, Xapian's stemmers and short lists of each language's commonest words.
#include "platform/search/Language.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace platform::search {
namespace {

// Articles, pronouns, auxiliaries, prepositions and conjunctions: the words that stand in nearly
// every text of their language and so tell one text from another least.
const std::map<std::string, const char*>& stopWordLists() {
    // Built on the first call and kept, keyed by the codes languageCode returns, so Norwegian
    // stands under "nb" alone. Each list is one string that stopperOf splits at blanks; the blank
    // that ends a line inside a list keeps its last word apart from the first word of the next
    // line.
    static const std::map<std::string, const char*> lists = {
        {"en",
         "a an and are as at be been but by for from had has have he her his i if in into is it its me my no not of on "
         "or our she so than that the their them then there these they this to was we were what when which who will "
         "with you your"},
        {"de",
         "aber als am an auch auf aus bei bin bis bist da dann das dass dem den der des die dies doch du ein eine einem "
         "einen einer eines er es für hat hatte ich ihr im in ist ja kein mit nach nicht noch nur ob oder sein sich sie "
         "sind so um und uns von vor war was wie wir wird zu zum zur über"},
        {"fr",
         "à au aux avec ce ces dans de des du elle en est et eux il ils je la le les leur lui ma mais me même mes moi mon "
         "ne nous on ou par pas pour qu que qui sa se ses son sont sur ta te tes toi ton tu un une vos votre vous"},
        {"nl",
         "aan al als bij dan dat de der die dit door een en er had heb heeft het hij hoe ik in is je kan maar me met mij "
         "na naar niet nog of om onder ook op over te tot uit van voor was wat we wel wie wij zij zijn zo"},
        {"it",
         "a ad al alla alle anche che chi ci come con da dal dalla degli dei del della delle di e ed gli ha hanno i il in "
         "io la le lei lo loro lui ma mi ne nel nella noi non o per più questo quello se si sono su sua suo tra tu un uno "
         "una voi"},
        {"es",
         "a al como con de del el ella ellos en entre era es esta este fue ha la las le les lo los más me mi no nos o os "
         "para pero por que se sin sobre su sus también te tu un una uno y ya yo"},
        {"pt",
         "a ao aos as com como da das de do dos e ela ele eles em entre era és foi há isso isto já la lhe mais mas me meu "
         "minha na nas não no nos o os ou para pela pelo por que se sem seu sua também te tu um uma você"},
        {"da",
         "af alle at blev da de dem den denne der det dig du efter eller en er et for fra han hans har hun i ikke jeg kan "
         "med men mig min mod ned nu og om op os over på sig som til var vi være"},
        {"sv",
         "att av de den denna det du där efter eller en ett från för han har hon i inte jag kan man med men mig min mot "
         "nu och om oss på sig som så till under upp ut var vi vid är över"},
        {"nb",
         "at av da de den denne der det du eller en er et etter for fra han har hun i ikke jeg kan med men meg min mot nå "
         "og om opp oss på seg som så til under var vi ved være"},
        {"fi",
         "ei en eivät että he hän ja jos kanssa kun kuin me mikä minä mutta ne niin nyt oli olla on ovat se sekä sen siitä "
         "sinä tai te tämä vaan vai"},
    };
    return lists;
}

}  // namespace

// Takes the leading letters and stops at the first other character: "de-CH" and "de_CH.UTF-8" both
// give "de". A text that starts with a blank or a digit gives "".
std::string languageCode(std::string_view text) {
    std::string code;
    for (char c : text) {
        // The cast matters: isalpha and tolower are undefined for a negative char, which a UTF-8
        // byte can be.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only two or three letters count as a code, so the locale names "C" and "POSIX" give "".
    if (code.size() < 2 || code.size() > 3) return {};
    if (code == "no" || code == "nn") return "nb";  // Norwegian: one stemmer and one list for both forms
    return code;
}

// Does not throw for an unknown language: Xapian reports one with InvalidArgumentError, and the
// default Stem, which changes no word, takes its place.
Xapian::Stem stemmerOf(std::string_view language) {
    const std::string code = languageCode(language);
    if (code.empty()) return Xapian::Stem();
    try {
        return Xapian::Stem(code);
    } catch (const Xapian::InvalidArgumentError&) {
        return Xapian::Stem();
    }
}

// The stopper stays owned by the static map here, so callers must not delete it. It is built on
// the first request for its language and shared by later ones.
const Xapian::Stopper* stopperOf(std::string_view language) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Xapian::SimpleStopper>> stoppers;
    const std::string code = languageCode(language);
    // Looked up before the lock, since the lists do not change once built. A code without a list,
    // "" included, returns here and so leaves no empty entry in the map of stoppers.
    const auto list = stopWordLists().find(code);
    if (list == stopWordLists().end()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // A new entry starts as a null pointer and is filled while the lock is held, so two threads
    // cannot build the same stopper. Later insertions leave the stopper at its address, which
    // keeps pointers handed out earlier valid.
    auto& stopper = stoppers[code];
    if (!stopper) {
        stopper = std::make_unique<Xapian::SimpleStopper>();
        std::istringstream words(list->second);
        for (std::string w; words >> w;) stopper->add(w);
    }
    return stopper.get();
}

}  // namespace platform::search
