#include "tools/appgroup/DemoContent.h"

#include <array>

#include "platform/bundle/Languages.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace nivora::tools::demo {
namespace {

namespace astro = platform::astronomy;
using platform::Date;

enum class Language { en, fr, de, es, it, ru, ko, zh, zht, pt };

Language languageOf(std::string_view code) {
  const std::string_view folder = platform::packagedLanguage(code).folder;
  if (folder == "fr-CA") return Language::fr;
  if (folder == "de") return Language::de;
  if (folder == "es") return Language::es;
  if (folder == "it") return Language::it;
  if (folder == "ru") return Language::ru;
  if (folder == "ko") return Language::ko;
  if (folder == "zh-Hans") return Language::zh;
  if (folder == "zh-Hant") return Language::zht;
  if (folder == "pt-PT") return Language::pt;
  return Language::en;
}

// The one of ten values that is `language`'s, in the order of Language.
template <typename T>
const T& ofLanguage(Language language, const std::array<const T*, 10>& values) {
  return *values[static_cast<size_t>(language)];
}

using Planets = std::array<const char*, 8>;  // Mercury ... Pluto
using Signs = std::array<const char*, 12>;   // Aries ... Pisces

// The names as they stand alone (nominative).
const Planets& planetNames(Language language) {
  static const Planets en = {"Mercury", "Venus",  "Mars",    "Jupiter",
                             "Saturn",  "Uranus", "Neptune", "Pluto"};
  static const Planets fr = {"Mercure", "Vénus",  "Mars",    "Jupiter",
                             "Saturne", "Uranus", "Neptune", "Pluton"};
  static const Planets de = {"Merkur", "Venus",  "Mars",   "Jupiter",
                             "Saturn", "Uranus", "Neptun", "Pluto"};
  static const Planets es = {"Mercurio", "Venus", "Marte",   "Júpiter",
                             "Saturno",  "Urano", "Neptuno", "Plutón"};
  static const Planets it = {"Mercurio", "Venere", "Marte",   "Giove",
                             "Saturno",  "Urano",  "Nettuno", "Plutone"};
  static const Planets ru = {"Меркурий", "Венера", "Марс",   "Юпитер",
                             "Сатурн",   "Уран",   "Нептун", "Плутон"};
  static const Planets ko = {"수성", "금성", "화성", "목성", "토성", "천왕성", "해왕성", "명왕성"};
  static const Planets zh = {"水星", "金星", "火星", "木星", "土星", "天王星", "海王星", "冥王星"};
  static const Planets pt = {"Mercúrio", "Vénus", "Marte",   "Júpiter",
                             "Saturno",  "Úrano", "Neptuno", "Plutão"};
  return ofLanguage<Planets>(language, {&en, &fr, &de, &es, &it, &ru, &ko, &zh, &zh, &pt});
}

const Signs& signNames(Language language) {
  static const Signs en = {"Aries", "Taurus",  "Gemini",      "Cancer",    "Leo",      "Virgo",
                           "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  static const Signs fr = {"Bélier",     "Taureau",    "Gémeaux", "Cancer",
                           "Lion",       "Vierge",     "Balance", "Scorpion",
                           "Sagittaire", "Capricorne", "Verseau", "Poissons"};
  static const Signs es = {"Aries", "Tauro",    "Géminis",   "Cáncer",      "Leo",     "Virgo",
                           "Libra", "Escorpio", "Sagitario", "Capricornio", "Acuario", "Piscis"};
  static const Signs it = {"Ariete",     "Toro",       "Gemelli",  "Cancro",
                           "Leone",      "Vergine",    "Bilancia", "Scorpione",
                           "Sagittario", "Capricorno", "Acquario", "Pesci"};
  static const Signs pt = {"Carneiro",  "Touro",       "Gémeos",  "Caranguejo",
                           "Leão",      "Virgem",      "Balança", "Escorpião",
                           "Sagitário", "Capricórnio", "Aquário", "Peixes"};
  static const Signs de = {"Widder", "Stier",    "Zwillinge", "Krebs",     "Löwe",       "Jungfrau",
                           "Waage",  "Skorpion", "Schütze",   "Steinbock", "Wassermann", "Fische"};
  static const Signs ru = {"Овен", "Телец",    "Близнецы", "Рак",     "Лев",     "Дева",
                           "Весы", "Скорпион", "Стрелец",  "Козерог", "Водолей", "Рыбы"};
  static const Signs ko = {"양자리",   "황소자리", "쌍둥이자리", "게자리",
                           "사자자리", "처녀자리", "천칭자리",   "전갈자리",
                           "사수자리", "염소자리", "물병자리",   "물고기자리"};
  static const Signs zh = {"白羊座", "金牛座", "双子座", "巨蟹座", "狮子座", "处女座",
                           "天秤座", "天蝎座", "射手座", "摩羯座", "水瓶座", "双鱼座"};
  static const Signs zht = {"牡羊座", "金牛座", "雙子座", "巨蟹座", "獅子座", "處女座",
                            "天秤座", "天蠍座", "射手座", "摩羯座", "水瓶座", "雙魚座"};
  return ofLanguage<Signs>(language, {&en, &fr, &de, &es, &it, &ru, &ko, &zh, &zht, &pt});
}

// German: "in" with the dative, the article merged where it can be ("im Krebs", "in der Waage",
// "in den Fischen"), and the accusative with "in das Tierkreiszeichen" needing none.
const Signs kGermanInSign = {"im Widder",    "im Stier",      "in den Zwillingen",
                             "im Krebs",     "im Löwen",      "in der Jungfrau",
                             "in der Waage", "im Skorpion",   "im Schützen",
                             "im Steinbock", "im Wassermann", "in den Fischen"};
// Russian: "в" with the prepositional ("во Льве": the cluster takes "во"), and the genitive after
// "в знак".
const Signs kRussianInSign = {"в Овне",     "в Тельце",   "в Близнецах", "в Раке",
                              "во Льве",    "в Деве",     "в Весах",     "в Скорпионе",
                              "в Стрельце", "в Козероге", "в Водолее",   "в Рыбах"};
const Signs kRussianSignGenitive = {"Овна",     "Тельца",   "Близнецов", "Рака",
                                    "Льва",     "Девы",     "Весов",     "Скорпиона",
                                    "Стрельца", "Козерога", "Водолея",   "Рыб"};

// French and Italian name a sign with its article after "du signe" / "del segno": "du Bélier",
// "de la Vierge", "des Poissons"; "dell’Ariete", "dello Scorpione", "dei Pesci".
const Signs kFrenchOfSign = {"du ",    "du ", "des ", "du ", "du ", "de la ",
                             "de la ", "du ", "du ",  "du ", "du ", "des "};
const Signs kItalianOfSign = {"dell’",  "del ",   "dei ", "del ", "del ",  "della ",
                              "della ", "dello ", "del ", "del ", "dell’", "dei "};

// Korean particles follow the last syllable: with a final consonant 이 and 으로 (ㄹ takes 로),
// without one 가 and 로.
bool hasFinalConsonant(std::string_view word, bool rieulCounts = true) {
  if (word.size() < 3) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(word.data() + word.size() - 3);
  const uint32_t c = ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
  if (c < 0xAC00 || c > 0xD7A3) return false;
  const uint32_t final = (c - 0xAC00) % 28;
  return final != 0 && (rieulCounts || final != 8);
}
std::string subjectParticle(std::string_view word) {
  return std::string(word) + (hasFinalConsonant(word) ? "이" : "가");
}
std::string towardParticle(std::string_view word) {
  return std::string(word) + (hasFinalConsonant(word, false) ? "으로" : "로");
}

const std::vector<std::string>& baseAffirmations(Language language) {
  static const std::vector<std::string> en = {"I trust the rhythm of my life.",
                                              "I grow a little every day, like the waxing Moon.",
                                              "I let go of what no longer serves me.",
                                              "My calm is stronger than any storm.",
                                              "I am allowed to rest and begin again.",
                                              "I speak kindly to myself.",
                                              "Every ending makes room for something new.",
                                              "I follow my curiosity with an open heart.",
                                              "I have everything I need for today.",
                                              "My light returns, one night at a time."};
  static const std::vector<std::string> fr = {
      "J’ai confiance dans le rythme de ma vie.",
      "Je grandis un peu chaque jour, comme la lune croissante.",
      "Je laisse aller ce qui ne me sert plus.",
      "Mon calme est plus fort que toutes les tempêtes.",
      "J’ai le droit de me reposer et de recommencer.",
      "Je me parle avec douceur.",
      "Chaque fin fait place à quelque chose de nouveau.",
      "Je suis ma curiosité, le cœur ouvert.",
      "J’ai tout ce qu’il me faut pour aujourd’hui.",
      "Ma lumière revient, une nuit à la fois."};
  static const std::vector<std::string> de = {
      "Ich vertraue dem Rhythmus meines Lebens.",
      "Ich wachse jeden Tag ein wenig, wie der zunehmende Mond.",
      "Ich lasse los, was mir nicht mehr dient.",
      "Meine Ruhe ist stärker als jeder Sturm.",
      "Ich darf ruhen und neu beginnen.",
      "Ich spreche freundlich mit mir selbst.",
      "Jedes Ende schafft Raum für etwas Neues.",
      "Ich folge meiner Neugier mit offenem Herzen.",
      "Ich habe alles, was ich heute brauche.",
      "Mein Licht kehrt zurück, Nacht für Nacht."};
  static const std::vector<std::string> es = {"Confío en el ritmo de mi vida.",
                                              "Crezco un poco cada día, como la luna creciente.",
                                              "Suelto lo que ya no me sirve.",
                                              "Mi calma es más fuerte que cualquier tormenta.",
                                              "Tengo permiso para descansar y volver a empezar.",
                                              "Me hablo con cariño.",
                                              "Cada final deja espacio para algo nuevo.",
                                              "Sigo mi curiosidad con el corazón abierto.",
                                              "Tengo todo lo que necesito para hoy.",
                                              "Mi luz regresa, noche tras noche."};
  static const std::vector<std::string> it = {"Mi fido del ritmo della mia vita.",
                                              "Cresco un po’ ogni giorno, come la luna crescente.",
                                              "Lascio andare ciò che non mi serve più.",
                                              "La mia calma è più forte di qualsiasi tempesta.",
                                              "Mi è concesso riposare e ricominciare.",
                                              "Mi parlo con gentilezza.",
                                              "Ogni fine fa spazio a qualcosa di nuovo.",
                                              "Seguo la mia curiosità con il cuore aperto.",
                                              "Ho tutto ciò che mi serve per oggi.",
                                              "La mia luce ritorna, una notte alla volta."};
  static const std::vector<std::string> ru = {"Я доверяю ритму своей жизни.",
                                              "Я расту понемногу каждый день, как растущая луна.",
                                              "Я отпускаю то, что мне больше не служит.",
                                              "Моё спокойствие сильнее любой бури.",
                                              "Я имею право отдохнуть и начать заново.",
                                              "Я говорю с собой по-доброму.",
                                              "Каждый конец освобождает место для нового.",
                                              "Я следую за своим любопытством с открытым сердцем.",
                                              "У меня есть всё, что нужно на сегодня.",
                                              "Мой свет возвращается — ночь за ночью."};
  static const std::vector<std::string> ko = {"나는 내 삶의 리듬을 믿는다.",
                                              "차오르는 달처럼 나는 매일 조금씩 자란다.",
                                              "더 이상 나에게 도움이 되지 않는 것은 놓아준다.",
                                              "나의 평온은 어떤 폭풍보다 강하다.",
                                              "나는 쉬어도 되고, 다시 시작해도 된다.",
                                              "나는 나 자신에게 다정하게 말한다.",
                                              "모든 끝은 새로운 것을 위한 자리를 만든다.",
                                              "나는 열린 마음으로 호기심을 따라간다.",
                                              "나는 오늘 필요한 모든 것을 가지고 있다.",
                                              "나의 빛은 하룻밤씩 돌아온다."};
  static const std::vector<std::string> zh = {"我信任我生命的节奏。",
                                              "我每天成长一点点，就像渐盈的月亮。",
                                              "我放下不再适合我的东西。",
                                              "我的平静比任何风暴都强大。",
                                              "我可以休息，也可以重新开始。",
                                              "我温柔地对自己说话。",
                                              "每一次结束，都为新的事物腾出空间。",
                                              "我怀着开放的心追随我的好奇心。",
                                              "今天我所需要的一切，我都拥有。",
                                              "我的光芒正在回来，一夜又一夜。"};
  static const std::vector<std::string> zht = {"我信任我生命的節奏。",
                                               "我每天成長一點點，就像漸盈的月亮。",
                                               "我放下不再適合我的東西。",
                                               "我的平靜比任何風暴都強大。",
                                               "我可以休息，也可以重新開始。",
                                               "我溫柔地對自己說話。",
                                               "每一次結束，都為新的事物騰出空間。",
                                               "我懷著開放的心追隨我的好奇心。",
                                               "今天我所需要的一切，我都擁有。",
                                               "我的光芒正在回來，一夜又一夜。"};
  static const std::vector<std::string> pt = {
      "Confio no ritmo da minha vida.",
      "Cresço um pouco todos os dias, como a lua crescente.",
      "Deixo ir o que já não me serve.",
      "A minha calma é mais forte do que qualquer tempestade.",
      "Tenho o direito de descansar e recomeçar.",
      "Falo comigo com gentileza.",
      "Cada fim abre espaço para algo novo.",
      "Sigo a minha curiosidade de coração aberto.",
      "Tenho tudo aquilo de que preciso para hoje.",
      "A minha luz regressa, uma noite de cada vez."};
  return ofLanguage<std::vector<std::string>>(language,
                                              {&en, &fr, &de, &es, &it, &ru, &ko, &zh, &zht, &pt});
}

// The longest affirmation of each language, as long as the main app's editors write them.
const char* longestAffirmation(Language language) {
  switch (language) {
    case Language::fr:
      return "Aujourd’hui, j’accueille avec bienveillance chacune de mes émotions, même les plus "
             "inattendues, et je me souviens que la lune, elle aussi, change de visage sans "
             "jamais cesser d’être elle-même.";
    case Language::de:
      return "Ich begegne meinen Selbstzweifeln mit Selbstmitgefühl und vertraue auf meine "
             "Widerstandsfähigkeit, meine Lebensfreude und meine "
             "Entscheidungsfindungskompetenz.";
    case Language::es:
      return "Hoy recibo con amabilidad cada una de mis emociones, incluso las más inesperadas, "
             "y recuerdo que la luna también cambia de rostro sin dejar nunca de ser ella misma.";
    case Language::it:
      return "Oggi accolgo con gentilezza ognuna delle mie emozioni, anche le più inaspettate, e "
             "ricordo che anche la luna cambia volto senza mai smettere di essere se stessa.";
    case Language::ru:
      return "Сегодня я с благодарностью принимаю каждое своё чувство, даже самое "
             "неожиданное, и помню, что луна тоже меняет облик, никогда не переставая быть "
             "собой.";
    case Language::ko:
      return "오늘 나는 예상하지 못한 감정까지도 모두 따뜻하게 받아들이며, 달 역시 모습을 "
             "바꾸지만 결코 자기 자신이기를 멈추지 않는다는 것을 기억한다.";
    case Language::zh:
      return "今天，我温柔地接纳自己的每一种情绪，即使是最意想不到的那些；我记得，月亮也会改变"
             "模样，却从未停止做它自己。";
    case Language::zht:
      return "今天，我溫柔地接納自己的每一種情緒，即使是最意想不到的那些；我記得，月亮也會改變"
             "模樣，卻從未停止做它自己。";
    case Language::pt:
      return "Hoje acolho com gentileza cada uma das minhas emoções, mesmo as mais inesperadas, "
             "e lembro-me de que a lua também muda de rosto sem nunca deixar de ser ela mesma.";
    case Language::en:
      break;
  }
  return "Today I welcome every one of my feelings with kindness, even the most unexpected "
         "ones, and I remember that the Moon changes its face too without ever ceasing to be "
         "itself.";
}

// Planet symbols, Mercury ... Pluto (text presentation: drawn by the symbol faces), and the signs
// (emoji presentation: drawn in colour).
constexpr std::array<const char*, 8> kPlanetSymbols = {"☿", "♀", "♂", "♃", "♄", "♅", "♆", "♇"};
constexpr std::array<const char*, 12> kSignSymbols = {"♈", "♉", "♊", "♋", "♌", "♍",
                                                      "♎", "♏", "♐", "♑", "♒", "♓"};

class LanguageTexts final : public DemoTexts {
 public:
  LanguageTexts(std::string_view code, bool stress)
      : language_(languageOf(code)),
        locale_(platform::packagedLanguage(code).locale),
        stress_(stress),
        planets_(planetNames(language_)),
        signs_(signNames(language_)) {}

  std::string retrogradeTitle(astro::Body body) const override {
    const int p = planetIndex(body);
    const std::string planet = planets_[p];
    std::string title;
    if (stress_) {
      switch (language_) {
        case Language::fr:
          title = planet + " en mouvement rétrograde";
          break;
        case Language::de:
          // Venus is feminine, the other planets masculine.
          title = std::string("Rückläufigkeitsphase ") + (p == 1 ? "der " : "des ") + planet;
          break;
        case Language::es:
          title = planet + " en movimiento retrógrado";
          break;
        case Language::it:
          title = planet + " in moto retrogrado";
          break;
        case Language::ru:
          title = "Ретроградное движение " + russianGenitive(p);
          break;
        case Language::ko:
          title = planet + " 역행 시작";
          break;
        case Language::zh:
          title = planet + "逆行开始";
          break;
        case Language::zht:
          title = planet + "逆行開始";
          break;
        case Language::pt:
          title = planet + " em movimento retrógrado";
          break;
        case Language::en:
          title = planet + " Stationing Retrograde";
          break;
      }
      return std::string(kPlanetSymbols[p]) + " " + title;
    }
    switch (language_) {
      case Language::fr:
        return planet + " rétrograde";
      case Language::de:
        return planet + " rückläufig";
      case Language::es:
        return planet + " retrógrado";
      case Language::it:
        // Venere is feminine; the other planets are masculine.
        return planet + (p == 1 ? " retrograda" : " retrogrado");
      case Language::ru:
        return std::string(p == 1 ? "Ретроградная " : "Ретроградный ") + planet;
      case Language::ko:
        return planet + " 역행";
      case Language::zh:
      case Language::zht:
        return planet + "逆行";
      case Language::pt:
        return planet + " retrógrado";
      case Language::en:
        break;
    }
    return planet + " Retrograde";
  }

  std::string ingressTitle(astro::Body body, int sign) const override {
    const int p = planetIndex(body);
    const int s = signIndex(sign);
    const std::string planet = planets_[p];
    const std::string name = signs_[s];
    if (stress_) {
      std::string title;
      switch (language_) {
        case Language::fr:
          title = planet + " entre dans le signe " + kFrenchOfSign[s] + name;
          break;
        case Language::de:
          title = planet + " tritt in das Tierkreiszeichen " + name + " ein";
          break;
        case Language::es:
          title = planet + " entra en el signo de " + name;
          break;
        case Language::it:
          title = planet + " entra nel segno " + kItalianOfSign[s] + name;
          break;
        case Language::ru:
          title = planet + " входит в знак " + std::string(kRussianSignGenitive[s]);
          break;
        case Language::ko:
          title = subjectParticle(planet) + " " + towardParticle(name) + " 들어갑니다";
          break;
        case Language::zh:
          title = planet + "正式进入" + name;
          break;
        case Language::zht:
          title = planet + "正式進入" + name;
          break;
        case Language::pt:
          title = planet + " entra no signo de " + name;
          break;
        case Language::en:
          title = planet + " enters " + name;
          break;
      }
      return std::string(kPlanetSymbols[p]) + " " + title + " " + kSignSymbols[s];
    }
    switch (language_) {
      case Language::fr:
        return planet + " en " + name;
      case Language::de:
        return planet + " " + kGermanInSign[s];
      case Language::es:
        return planet + " en " + name;
      case Language::it:
        return planet + " in " + name;
      case Language::ru:
        return planet + " " + kRussianInSign[s];
      case Language::ko:
        return name + "의 " + planet;
      case Language::zh:
        return planet + "进入" + name;
      case Language::zht:
        return planet + "進入" + name;
      case Language::pt:
        return planet + " em " + name;
      case Language::en:
        break;
    }
    return planet + " in " + name;
  }

  std::string until(Date end) const override {
    const std::string day = date(end);
    switch (language_) {
      case Language::fr:
        return "Jusqu’au " + day;
      case Language::de:
        return "Bis " + day;
      case Language::es:
        return "Hasta el " + day;
      case Language::it:
        return (elides(end) ? "Fino all’" : "Fino al ") + day;
      case Language::ru:
        return "До " + day;
      case Language::ko:
        return day + "까지";
      case Language::zh:
      case Language::zht:
        return "至" + day;
      case Language::pt:
        return "Até " + day;
      case Language::en:
        break;
    }
    return "Until " + day;
  }

  std::string since(Date start) const override {
    const std::string day = date(start);
    switch (language_) {
      case Language::fr:
        return "Depuis le " + day;
      case Language::de:
        return "Seit " + day;
      case Language::es:
        return "Desde el " + day;
      case Language::it:
        return (elides(start) ? "Dall’" : "Dal ") + day;
      case Language::ru:
        // "со второго": the cluster of "второго" takes "со".
        return (dayOfMonth(start) == 2 ? "Со " : "С ") + day;
      case Language::ko:
        return day + "부터";
      case Language::zh:
      case Language::zht:
        return "自" + day + "起";
      case Language::pt:
        return "Desde " + day;
      case Language::en:
        break;
    }
    return "Since " + day;
  }

  std::string inSignUntil(int sign, Date end) const override {
    const int s = signIndex(sign);
    const std::string name = signs_[s];
    std::string where;
    switch (language_) {
      case Language::fr:
        where = "En " + name;
        break;
      case Language::de:
        where = std::string(kGermanInSign[s]);
        where[0] = where[0] == 'i' ? 'I' : where[0];
        break;
      case Language::es:
        where = "En " + name;
        break;
      case Language::it:
        where = "In " + name;
        break;
      case Language::ru:
        where = kRussianInSign[s];
        where.replace(0, std::string_view("в").size(), "В");
        break;
      case Language::ko:
        where = name + "에서";
        break;
      case Language::zh:
      case Language::zht:
        where = "在" + name;
        break;
      case Language::pt:
        where = "Em " + name;
        break;
      case Language::en:
        where = "In " + name;
        break;
    }
    std::string rest = until(end);
    if (language_ == Language::zh || language_ == Language::zht) {
      return where + (stress_ ? "\n" : "，") + rest;
    }
    // Inside the sentence "until" starts in lower case: "until", "jusqu’au", "bis", "до"...
    if (language_ == Language::ru) {
      rest.replace(0, std::string_view("Д").size(), "д");
    } else if (language_ != Language::ko && rest[0] >= 'A' && rest[0] <= 'Z') {
      rest[0] = static_cast<char>(rest[0] - 'A' + 'a');
    }
    return where + (stress_ ? "\n" : " ") + rest;
  }

  std::string fullMoonTitle(int sign) const override {
    const int s = signIndex(sign);
    const std::string name = signs_[s];
    std::string title;
    switch (language_) {
      case Language::fr:
        title = stress_ ? "Super pleine lune dans le signe " + std::string(kFrenchOfSign[s]) + name
                        : "Pleine lune en " + name;
        break;
      case Language::de:
        title = stress_ ? "Supervollmond im Tierkreiszeichen " + name
                        : "Vollmond " + std::string(kGermanInSign[s]);
        break;
      case Language::es:
        title = stress_ ? "Superluna llena en el signo de " + name : "Luna llena en " + name;
        break;
      case Language::it:
        title = stress_ ? "Superluna piena nel segno " + std::string(kItalianOfSign[s]) + name
                        : "Luna piena in " + name;
        break;
      case Language::ru:
        title = stress_ ? "Суперлуние: полнолуние в знаке " + std::string(kRussianSignGenitive[s])
                        : "Полнолуние " + std::string(kRussianInSign[s]);
        break;
      case Language::ko:
        title = stress_ ? name + "에서 뜨는 슈퍼 보름달" : name + " 보름달";
        break;
      case Language::zh:
        title = name + (stress_ ? "超级满月" : "满月");
        break;
      case Language::zht:
        title = name + (stress_ ? "超級滿月" : "滿月");
        break;
      case Language::pt:
        title = stress_ ? "Superlua cheia no signo de " + name : "Lua cheia em " + name;
        break;
      case Language::en:
        title = stress_ ? "Super Full Moon in the Sign of " + name : "Full Moon in " + name;
        break;
    }
    return stress_ ? "🌕 " + title + " " + kSignSymbols[s] : title;
  }

  std::vector<std::string> affirmations() const override {
    std::vector<std::string> list = baseAffirmations(language_);
    if (!stress_) return list;
    // The hardest of what the editors write: the longest text, emoji, the symbols, line feeds,
    // quotations in right-to-left scripts and numbers in other scripts.
    // Today's (the first) holds a little of everything before the longest text, so that one
    // drawing shows it all.
    list[0] =
        std::string("🌕✨ «שָׁלוֹם» · «سَلام» · ١٢ · १२ · ๑๒ · １２ ♋\n") + longestAffirmation(language_);
    list[1] = "🌕✨ " + list[1] + " 💫🌙";
    list[2] = "☉ ☽ ☿ ♀ ♂ ♃ ♄ ♅ ♆ ♇\n♈ ♉ ♊ ♋ ♌ ♍ ♎ ♏ ♐ ♑ ♒ ♓";
    std::string lines = list[3];
    for (size_t at = lines.find(", "); at != std::string::npos; at = lines.find(", ", at)) {
      lines.replace(at, 2, ",\n");
    }
    list[3] = lines + "\n\n" + list[4];
    list[4] = list[5] + " «שָׁלוֹם» «سَلام»";
    list[5] = "אני סומך על הקצב של חיי. أنا أثق بإيقاع حياتي.";
    list[6] = list[6] + " 1 · ١ · ۱ · १ · ১ · ๑ · ໑ · ༡ · ၁ · ១ · 一 · ３ · Ⅻ";
    return list;
  }

 private:
  static int planetIndex(astro::Body body) {
    const int index = static_cast<int>(body) - static_cast<int>(astro::Body::mercury);
    return index < 0 || index > 7 ? 0 : index;
  }
  static int signIndex(int sign) { return sign < 1 || sign > 12 ? 0 : sign - 1; }

  std::string russianGenitive(int p) const {
    static constexpr std::array<const char*, 8> genitive = {
        "Меркурия", "Венеры", "Марса", "Юпитера", "Сатурна", "Урана", "Нептуна", "Плутона"};
    return genitive[p];
  }

  static int dayOfMonth(Date date) {
    return std::stoi(
        platform::DateFormatter("d", platform::Locale("en_US"), platform::TimeZone::utc())
            .string(date));
  }
  // Italian elides "al" before a number said with a vowel: 1 (uno), 8 (otto), 11 (undici).
  static bool elides(Date date) {
    const int d = dayOfMonth(date);
    return d == 1 || d == 8 || d == 11;
  }

  // "28 Jan" in English, else the language's own day and abbreviated month ("28 janv.",
  // "28. Jan.", "1월 28일", "1月28日"); the UTC date, as the widget's own end dates are.
  std::string date(Date instant) const {
    static constexpr std::array<const char*, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const platform::Locale locale{std::string(locale_)};
    // Portuguese names the month in running text ("30 de jan."), where its locale's short form
    // is numeric.
    const std::string pattern =
        language_ == Language::pt
            ? "d 'de' MMM"
            : platform::localizedDatePattern("MMMd", locale).value_or("d MMM");
    if (language_ == Language::en) {
      const int month = std::stoi(
          platform::DateFormatter("M", locale, platform::TimeZone::utc()).string(instant));
      return std::to_string(dayOfMonth(instant)) + " " + months[month - 1];
    }
    std::string text =
        platform::DateFormatter(pattern, locale, platform::TimeZone::utc()).string(instant);
    // French writes the first of the month as an ordinal.
    if (language_ == Language::fr && text.starts_with("1 ")) text.replace(0, 1, "1er");
    return text;
  }

  Language language_;
  std::string_view locale_;
  bool stress_;
  const Planets& planets_;
  const Signs& signs_;
};

}  // namespace

std::unique_ptr<DemoTexts> demoTexts(std::string_view languageCode, bool stress) {
  return std::make_unique<LanguageTexts>(languageCode, stress);
}

}  // namespace nivora::tools::demo
