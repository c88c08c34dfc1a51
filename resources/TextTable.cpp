// The text table's data: the texts of every platform here, each platform's own
// (its advice, its folders) in linux/ and win32/. Trailing blanks belong to the
// texts: several are prefixes to which the report appends a value.
#include "resources/TextTable.h"

#include <iterator>
#include <vector>

namespace fm {
namespace {

constexpr TextTableEntry kTexts[] = {
    // key       Russian (language 1)                     English (language 2, active)
    {"IDS_0", "Ошибка устройства!", "Device error!"},
    {"IDS_1", "Устройство не читается!", "Communicate error!"},
    {"IDS_2", "Перед запуском подключите устройство или откройте отчет программой для валидации.",
     "Plug in the device before run or drag and drop the report for validation."},
    {"IDS_3", "Валидация пройдена успешно!", "Validation successfull!"},
    {"IDS_4", "Ошибка валидации отчета!", "The report is invalid!"},
    {"IDS_5", "ниже", "below"},
    {"IDS_6", "выше", "above"},
    {"IDS_7", "от ", " "},
    {"IDS_8", "до ", "to "},
    {"IDS_9", "Устройство не было запущено.", "The device was not started."},
    {"IDS_12", "НОРМА", "OK"},
    {"IDS_13", "НАРУШЕНИЕ", "VIOLATION"},
    {"IDS_14", "Кумулятивный", "Cumulative"},
    {"IDS_15", "Сбрасываемый", "Resettable"},
    {"IDS_16", "Без ограничений", "Unlimited"},
    {"IDS_17", "Отсутствует", "Not set"},
    {"IDS_18", "час.", "hrs."},
    {"IDS_19", "мин.", "min."},
    // The vendor's contact lines: a fictional company.
    {"IDS_26", "ООО «Гласьервинд Инструментс»", "Glacierwind Instruments Ltd."},
    {"IDS_27", "ул. Инеевая, д. 14, офис 3", "14 Hoarfrost Lane, Unit 3"},
    {"IDS_28", "Нортбридж NB4 7QX, Великобритания", "Northbridge NB4 7QX, United Kingdom"},
    {"IDS_29", "Тел.: +44 20 7946 0321", "Tel.: +44 20 7946 0321"},
    {"IDS_30", "www.example.com", "www.example.com"},
    {"IDS_32", "Аппаратное исполнение: ", "Hardware: "},
    {"IDS_33", "Серийный номер: ", "Serial: "},
    {"IDS_35", "Номер отчета: ", "Report No: "},
    {"IDS_36", "Индикатор: ", "Indicator: "},
    {"IDS_37", "№", "No"},
    {"IDS_38", "Конфигурация", "Configuration"},
    {"IDS_39", "Состояние", "Status"},
    {"IDS_40", "Температура", "Temperature"},
    {"IDS_41", "Тип счетчика", "Counter type"},
    {"IDS_42", "Разрешенное время", "Allowed time"},
    {"IDS_55", "Общая информация", "General info"},
    {"IDS_56", "Часовой пояс: ", "Time zone: "},
    {"IDS_57", "Начало записи: ", "First Reading: "},
    {"IDS_58", "Конец записи: ", "Last Reading: "},
    {"IDS_60", "Длительность: ", "Elapsed Time: "},
    {"IDS_61", "Настройки измерений", "Measurement settings"},
    {"IDS_62", "НОРМАЛЬНАЯ ЗОНА", "NORMAL ZONE"},
    {"IDS_64", "Задержка старта: ", "Start delay: "},
    {"IDS_66", "Интервал измерений: ", "Logging Rate: "},
    {"IDS_69", "Время нарушения: ", "Violation fixed: "},
    // The report: in place of a time the indicator did not record.
    {"IDS_452", "не записано", "not recorded"},
    {"IDS_70", "°C", "degC"},
    // Saving failed: %1 is the file, %2 the reason.
    {"IDS_71", "Не удалось сохранить отчет в файл %1: %2",
     "The report could not be saved to %1: %2"},
    // Not shown: the C library's locales of the language, tried in order, for the
    // texts of system errors inside messages ("File exists").
    {"IDS_91", "ru_RU.UTF-8;ru_UA.UTF-8;ru_BY.UTF-8;ru_KZ.UTF-8", "C"},
    // The verdict box: a valid report's number (%1) and when it was made (%1).
    {"IDS_92", "Отчет № %1", "Report No. %1"},
    {"IDS_93", "Создан %1", "Made %1"},
    // The verdict box: the indicator (%1 its serial) and its verdict (%2).
    {"IDS_500", "Индикатор %1: %2", "Indicator %1: %2"},
    // The verdict box: why a report is invalid.
    {"IDS_94", "Файл не найден.", "The file was not found."},
    {"IDS_95", "Это не обычный файл.", "It is not a regular file."},
    {"IDS_96", "Нет прав на чтение файла.", "Permission to read the file is denied."},
    {"IDS_97", "Не удалось прочитать файл.", "The file could not be read."},
    {"IDS_98", "В файле нет контрольной печати.", "The file carries no seal."},
    {"IDS_99", "Контрольная печать не соответствует содержимому файла: он был изменен.",
     "The seal does not match the file's contents: the file was changed."},
    // Why standard input is invalid before its seal is looked at: more bytes
    // than any report holds, or no room for it in the temporary folder.
    {"IDS_300", "Данных больше, чем в любом отчете: они не проверялись.",
     "There is more data than any report holds: it was not checked."},
    {"IDS_301", "Не удалось записать данные во временную папку: она переполнена или недоступна.",
     "The data could not be written to the temporary folder: it is full or cannot be written."},
    // The signature's state on its own line beneath the verdict: trusted, not
    // trusted (%1 why), broken (%1 why: the report is invalid) or not signed.
    {"IDS_102", "Подпись доверенная", "Signature trusted"},
    {"IDS_103", "Подпись НЕ доверенная: %1", "Signature NOT trusted: %1"},
    {"IDS_104", "Подпись НАРУШЕНА: %1", "Signature BROKEN: %1"},
    {"IDS_105", "не подписан", "not signed"},
    // Below it: who signed (%1 the certificate's subject, quoted), the
    // certificate's SHA-256 fingerprint (%1) and, with IDS_101, the signing
    // time (%2), and the trusted certificate that made it trusted (%1 its
    // subject, quoted, %2 where it was found).
    {"IDS_100", "Подписавший: %1", "Signer: %1"},
    {"IDS_101", "Сертификат SHA-256 %1, время подписи %2", "Certificate SHA-256 %1, signed at %2"},
    {"IDS_106", "Сертификат SHA-256 %1", "Certificate SHA-256 %1"},
    {"IDS_120", "Доверие через %1 (%2)", "Trusted through %1 (%2)"},
    // The signature's appearance on the page: the signer's printed name (%1:
    // common name, organisation), the signing time (%1 in UTC, %2 in local
    // time, %3 its offset from UTC), the meaning of the signature (%1; IDS_473
    // by default, also the signature's /Reason).
    {"IDS_470", "Подписал: %1", "Signed by: %1"},
    {"IDS_471", "Время подписи: %1 UTC, местное %2 (UTC%3)",
     "Signed at: %1 UTC, local time %2 (UTC%3)"},
    {"IDS_472", "Значение подписи: %1", "Meaning of the signature: %1"},
    {"IDS_473", "Выдан", "Issued by"},
    // validate's reasons on standard error for an invalid report, short: the
    // seal's, then the signature's (%1 why; the English words are --json's).
    {"IDS_460", "файл не найден", "not found"},
    {"IDS_461", "не обычный файл", "not a regular file"},
    {"IDS_462", "нет прав на чтение", "permission denied"},
    {"IDS_463", "ошибка чтения", "read error"},
    {"IDS_464", "нет контрольной печати", "no seal"},
    {"IDS_465", "контрольная печать не совпадает", "seal does not match"},
    {"IDS_302", "больше любого отчета", "larger than any report"},
    {"IDS_303", "не удается записать во временную папку", "cannot write to the temporary folder"},
    {"IDS_466", "подпись не соответствует файлу: %1", "signature does not match: %1"},
    {"IDS_467", "подписавшему нет доверия: %1", "signer not trusted: %1"},
    // Why a signature is not trusted (after IDS_103), with what to do next: the
    // issuer is not trusted (%1 the SHA-256 fingerprint of its certificate),
    // a certificate had expired or was not yet valid at the time it is judged, the
    // signer's name is outside its issuer's.
    {"IDS_453",
     "издателя подписавшего нет среди ваших доверенных сертификатов: чтобы доверять ему, "
     "добавьте его сертификат (SHA-256 %1; организация выгружает его командой frostmark-cli "
     "signing export-certificate) через --trust ФАЙЛ или в папку доверенных сертификатов "
     "(где она, говорит frostmark-cli validate --help)",
     "the signer's issuer is not among your trusted certificates: to trust it, add its "
     "certificate (SHA-256 %1; the organisation exports it with frostmark-cli signing "
     "export-certificate) with --trust FILE or to a trust folder (frostmark-cli validate --help "
     "says where)"},
    {"IDS_454",
     "срок действия сертификата подписавшего истек (он оценивается на время доверенной метки "
     "времени, а без нее на текущий момент)",
     "a certificate of the signer has expired (judged at a trusted timestamp's time, or else "
     "now)"},
    {"IDS_455",
     "сертификат подписавшего еще не действует (он оценивается на время доверенной метки "
     "времени, а без нее на текущий момент)",
     "a certificate of the signer is not yet valid (judged at a trusted timestamp's time, or "
     "else now)"},
    {"IDS_456", "имя подписавшего вне имен, за которые может ручаться его издатель",
     "the signer's name is outside the names its issuer may vouch for"},
    // The stored signing identity cannot be used: no report is made (%1 why).
    {"IDS_107", "Отчет невозможно подписать: %1", "The report cannot be signed: %1"},
    // The title of the dialog that picks reports to validate.
    {"IDS_130", "Проверить отчет", "Validate a report"},
    // After saving: the report is signed, but the time-stamping authority gave
    // no timestamp; %1 why (in English, from the network's side), %2 the
    // command that adds one later.
    {"IDS_400",
     "Отчет подписан без метки времени: служба меток времени не ответила как нужно (%1). "
     "Отчет сохранен, но подпись будет доверенной лишь до конца срока действия сертификата. "
     "Метку времени можно добавить позже командой: %2",
     "The report is signed without a timestamp: the time-stamping authority did not answer as "
     "it should (%1). The report is saved, but its signature stays trusted only while its "
     "certificate is valid. Add the timestamp later with: %2"},
    // Beneath a trusted signature: when and by whom it was time-stamped.
    {"IDS_401", "действительна на момент метки времени %1 от %2",
     "valid when timestamped at %1 by %2"},
    // Beneath a signature whose time-stamp does not count (%1 why).
    {"IDS_402", "Метка времени не учтена: %1", "Timestamp not counted: %1"},
    // A signature broken by what was changed after it: %1 what (IDS_541 to
    // IDS_554, each with the object or entry it names in parentheses).
    {"IDS_540", "документ изменен после подписания: %1",
     "the document was changed after it was signed: %1"},
    {"IDS_541", "заменен объект подписанного документа",
     "an object of the signed document was replaced"},
    {"IDS_542", "добавлен объект, не относящийся к долгосрочному обновлению",
     "an object that is no part of a long-term update was added"},
    {"IDS_543", "изменена страница", "a page was changed"},
    {"IDS_544", "изменен каталог документа", "the document catalog was changed"},
    {"IDS_545", "изменена форма", "the form was changed"},
    {"IDS_546", "изменены сведения о документе", "the document information was changed"},
    {"IDS_547", "изменен трейлер", "the trailer was changed"},
    {"IDS_548", "добавлено поле или аннотация, не являющиеся невидимой меткой времени документа",
     "a field or annotation other than an invisible document timestamp was added"},
    {"IDS_549", "добавлено обновление с потоком перекрестных ссылок",
     "an update with a cross-reference stream was added"},
    {"IDS_550", "добавлено обновление с потоком объектов",
     "an update with an object stream was added"},
    {"IDS_551", "освобожден объект", "an object was freed"},
    {"IDS_552", "хранилище DSS утратило то, что было в прежнем",
     "a DSS left out what an earlier DSS held"},
    {"IDS_553", "хранилище DSS содержит не только сертификаты и данные об отзыве",
     "a DSS holds other than certificates and revocation data"},
    {"IDS_554", "в обновлении есть байты вне его объектов",
     "an update holds bytes that none of its objects holds"},
    // frostmark-cli timestamp: %1 the file, %2 the token's time, %3 the TSA.
    {"IDS_520", "%1: добавлена метка времени %2 от %3", "%1: timestamped at %2 by %3"},
    {"IDS_521", "%1: добавлена новая метка времени %2 от %3 (продление)",
     "%1: timestamp renewed at %2 by %3"},
    // The file is left as it was: %1 the file, %2 why.
    {"IDS_522", "%1: метка времени не добавлена: %2", "%1: not timestamped: %2"},
    {"IDS_523", "отчет недействителен: %1", "the report is invalid: %1"},
    {"IDS_524", "отчет не подписан: метку времени можно добавить только к подписанному отчету",
     "the report is not signed: only a signed report takes a timestamp"},
    // %1 why, in English (the time-stamping authority's side, or the report's structure).
    {"IDS_525", "метка времени не получена (%1)", "no timestamp was made (%1)"},
    // The PDF library could not write the composed document.
    {"IDS_73", "Не удалось сформировать отчет.", "The report could not be composed."},
    // The report was saved but no program other than this one shows PDF files:
    // %1 is the file.
    {"IDS_74", "Отчет сохранен в файл %1. Откройте его программой просмотра PDF.",
     "The report was saved as %1. Open it with a PDF viewer."},
    // Across the page and in the document's subject of a report made from the
    // simulated indicator.
    {"IDS_75", "ИМИТАЦИЯ ИНДИКАТОРА — НЕ ИЗМЕРЕНИЕ", "SIMULATED INDICATOR — NOT A MEASUREMENT"},
    // Added to "plug in the device" when the system's HID service could not be
    // started (hid_init failed), so no indicator could be looked for.
    {"IDS_76", "Не удалось запустить службу USB HID системы: индикатор невозможно найти.",
     "The system's USB HID service could not be started: no indicator can be found."},
    // A signing identity is stored, yet the report was made unsigned: its
    // indicator is simulated. Told once the report is saved; not an error.
    {"IDS_450", "Отчет не подписан: он сделан по имитации индикатора, а не по измерению.",
     "The report is not signed: it was made from a simulated indicator, not a measurement."},
    // Beneath the verdict on a report whose document information says it was
    // made from a simulated indicator.
    {"IDS_451", "Сделан по имитации индикатора — не измерение",
     "Made from a simulated indicator — not a measurement"},
};

}  // namespace

std::span<const TextTableEntry> WorkerFrmTexts() {
  static const std::vector<TextTableEntry> texts = [] {
    std::vector<TextTableEntry> all(std::begin(kTexts), std::end(kTexts));
    const std::span<const TextTableEntry> platform = PlatformTexts();
    all.insert(all.end(), platform.begin(), platform.end());
    return all;
  }();
  return texts;
}

}  // namespace fm
