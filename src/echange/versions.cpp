// The orders of the printed versions: plain values drawn from a Tirage, so
// that a fixed seed gives the same versions and the tests can check every
// key against its orders.
#include <algorithm>

#include "echange/echange.h"

namespace dov::echange {

std::int32_t reponsesImprimees(const FicheQuestion& q) {
    if (q.nbReponses < 2) return 0;
    return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(q.nbReponses), q.reponses.size()));
}

std::vector<VersionPapier> tirerVersions(const QuestionnaireExporte& qe, const ReglagesQuestionnaire& reglages,
                                         int nombre, Tirage& tirage) {
    nombre = std::clamp(nombre, 0, 26);
    const auto n = static_cast<std::int32_t>(qe.questions.size());
    std::vector<bool> fixe(qe.questions.size());
    for (std::size_t i = 0; i < qe.questions.size(); ++i)
        fixe[i] = reglages.ordreFixe.count(empreinteQuestion(qe.questions[i])) > 0;
    // A few draws again when a version came out as one before it: with
    // enough questions the first draw almost always differs; with too few
    // to differ (each of two answers, or all in a fixed order) it stays.
    constexpr int kEssais = 32;
    std::vector<VersionPapier> versions;
    for (int v = 0; v < nombre; ++v) {
        VersionPapier version;
        for (int essai = 0; essai < kEssais; ++essai) {
            version = VersionPapier{static_cast<char>('A' + v), {}, {}};
            if (reglages.questionsParTest > 0) {
                for (std::int32_t p : tirerQuestions(n, reglages.questionsParTest, tirage))
                    version.questions.push_back(static_cast<std::size_t>(p - 1));
            } else {
                for (std::size_t i = 0; i < qe.questions.size(); ++i) version.questions.push_back(i);
            }
            for (std::size_t i : version.questions) {
                const std::int32_t nb = reponsesImprimees(qe.questions[i]);
                version.reponses.push_back(fixe[i] ? OrdreReponses::identite(nb) : OrdreReponses::tire(nb, tirage));
            }
            const bool dejaVue = std::any_of(versions.begin(), versions.end(), [&](const VersionPapier& autre) {
                return autre.questions == version.questions && autre.reponses == version.reponses;
            });
            if (!dejaVue) break;
        }
        versions.push_back(std::move(version));
    }
    return versions;
}

}  // namespace dov::echange
