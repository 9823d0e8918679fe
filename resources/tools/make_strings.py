#!/usr/bin/env python3
"""Writes ../strings.rc, the module's string table, from the texts below.

Identifier = language number * 1000 + text number. The .rc file is kept pure
ASCII (every other character becomes a \\xNNNN escape) so that windres reads it
the same way whatever the build machine's code page.

Run:  python3 resources/tools/make_strings.py
"""

import pathlib
import sys

TEXT_NUMBERS = (1, 2, 3, 4, 5, 56, 57, 101, 102, 103, 104, 106, 107, 145,
                162, 163, 164, 167, 168, 169, 186, 187, 188, 211, 212, 222, 224)

# Language number (Windows primary language identifier) -> name, texts.
# Leading and trailing blanks matter: the callers glue these texts to dates,
# clock times, numbers and component names without adding blanks of their own.
# None marks an entry that must load as the empty text.
# Captions must fit a fixed layout: 168 and 211 go on a 35-pixel button, 187
# has about 23 pixels before the end-time field (hence "until" in some languages).
LANGUAGES = {
    1: ("Arabic", {
        1: "أقل من 3 مكونات",
        2: "مكون مرتبط غير معروف",
        3: "طرف المكون غير موصول",
        4: "ينقص تأريض واحد على الأقل",
        5: "عقدة غير صحيحة",
        56: "°K",
        57: " الساعة ",
        101: "جميع المكونات في دائرة قصر",
        102: "خطأ في مصفوفة الحلقات",
        103: "طلب إيقاف",
        104: "تم بلوغ عدد النقاط",
        106: "خطأ CalCompo",
        107: "خطأ في قيمة الإرجاع Ok:",
        145: "تم بلوغ الوقت",
        162: " القيم ",
        163: "°C",
        164: "مقياس الحرارة",
        167: "الطاقة",
        168: "إيقاف",
        169: "إيقاف مؤقت",
        186: "T :",
        187: "حتى :",
        188: "قياس ",
        211: "تشغيل",
        212: "البدء في ",
        222: "الانتهاء في ",
        224: "انتهاء عادي",
    }),
    4: ("Chinese (traditional)", {
        1: "元件少於 3 個",
        2: "未知的關聯元件",
        3: "元件接腳未連接",
        4: "至少缺少一個接地",
        5: "節點錯誤",
        56: "°K",
        57: " 時間 ",
        101: "所有元件均短路",
        102: "迴路矩陣錯誤",
        103: "要求停止",
        104: "已達到點數上限",
        106: "CalCompo 錯誤",
        107: "傳回值 Ok 錯誤:",
        145: "已達到時間",
        162: " 數值 ",
        163: "°C",
        164: "溫度計",
        167: "電源",
        168: "關",
        169: "暫停",
        186: "T :",
        187: "結束 :",
        188: "測量 ",
        211: "開",
        212: "開始 ",
        222: "結束 ",
        224: "正常結束",
    }),
    7: ("German", {
        1: "Weniger als 3 Bauteile",
        2: "Unbekanntes verknüpftes Bauteil",
        3: "Bauteilanschluss nicht verbunden",
        4: "Mindestens eine Masse fehlt",
        5: "Fehlerhafter Knoten",
        56: "°K",
        57: " um ",
        101: "Alle Bauteile kurzgeschlossen",
        102: "Fehler in der zyklomatischen Matrix",
        103: "Stopp angefordert",
        104: "Punktanzahl erreicht",
        106: "Fehler CalCompo",
        107: "Rückgabefehler Ok:",
        145: "Zeit erreicht",
        162: " Werte ",
        163: "°C",
        164: "Thermometer",
        167: "Netz",
        168: "Aus",
        169: "Pause",
        186: "T :",
        187: "Bis :",
        188: "Messung ",
        211: "Ein",
        212: "Beginn am ",
        222: "Ende am ",
        224: "Normales Ende",
    }),
    9: ("English", {
        1: "Less than 3 components",
        2: "Unknown dependent component",
        3: "Pin component nondependent",
        4: "Miss at least ground",
        5: "incorrect top",
        56: "°K",
        57: " time ",
        101: "All the components in short-circuit",
        102: "Error cyclomatic matrix",
        103: "Ask stop",
        104: "Number of points reached",
        106: "CalCompo error",
        107: "Return Ok error:",
        145: "Time reached",
        162: " values ",
        163: "°C",
        164: "Thermometer",
        167: "Power",
        168: "Off",
        169: "Pause",
        186: "T :",
        187: "End :",
        188: "Measure ",
        211: "On",
        212: "Start ",
        222: "End ",
        224: "Standard end",
    }),
    10: ("Spanish", {
        1: "Menos de 3 componentes",
        2: "Componente vinculado desconocido",
        3: "Borne de componente no conectado",
        4: "Falta al menos una tierra",
        5: "Nodo incorrecto",
        56: "°K",
        57: " a las ",
        101: "Todos los componentes en cortocircuito",
        102: "Error de la matriz ciclomática",
        103: "Solicitud de parada",
        104: "Número de puntos alcanzado",
        106: "Error CalCompo",
        107: "Error de retorno Ok:",
        145: "Tiempo alcanzado",
        162: " valores ",
        163: "°C",
        164: "Termómetro",
        167: "Encendido",
        168: "Apag.",
        169: "Pausa",
        186: "T :",
        187: "Fin :",
        188: "Medida ",
        211: "Enc.",
        212: "Inicio el ",
        222: "Fin el ",
        224: "Fin normal",
    }),
    12: ("French", {
        1: "Moins de 3 composants",
        2: "Composant lié inconnu",
        3: "Borne composant non liée",
        4: "Manque au moins une masse",
        5: "Sommet incorrect",
        56: "°K",
        57: " a ",
        101: "Tous les composants en court-circuit",
        102: "Erreur matrice cyclomatique",
        103: "Demande d'arrêt",
        104: "Nbre points atteints",
        106: "Erreur CalCompo",
        107: "Erreur retour Ok:",
        145: "Temps atteint",
        162: " valeurs ",
        163: "°C",
        164: "Thermomètre",
        167: "Power",
        168: "Off",
        169: "Pause",
        186: "T :",
        187: "Fin :",
        188: "Mesure ",
        211: "On",
        212: "Début Le ",
        222: "Fin Le ",
        224: "Fin normal",
    }),
    13: ("Hebrew", {
        1: "פחות מ-3 רכיבים",
        2: "רכיב מקושר לא ידוע",
        3: "הדק רכיב לא מחובר",
        4: "חסרה לפחות הארקה אחת",
        5: "צומת שגוי",
        56: "°K",
        57: None,
        101: "כל הרכיבים בקצר",
        102: "שגיאה במטריצה הציקלומטית",
        103: "בקשת עצירה",
        104: "מספר הנקודות הושג",
        106: "שגיאת CalCompo",
        107: "שגיאת ערך החזרה Ok:",
        145: "הזמן הושג",
        162: " ערכים ",
        163: "°C",
        164: "מדחום",
        167: "הפעלה",
        168: "כבוי",
        169: "השהיה",
        186: "T :",
        187: "סיום :",
        188: "מדידה ",
        211: "פועל",
        212: "התחלה ",
        222: "סיום ",
        224: "סיום רגיל",
    }),
    16: ("Italian", {
        1: "Meno di 3 componenti",
        2: "Componente collegato sconosciuto",
        3: "Terminale del componente non collegato",
        4: "Manca almeno una massa",
        5: "Nodo errato",
        56: "°K",
        57: " alle ",
        101: "Tutti i componenti in cortocircuito",
        102: "Errore matrice ciclomatica",
        103: "Richiesta di arresto",
        104: "Numero di punti raggiunto",
        106: "Errore CalCompo",
        107: "Errore ritorno Ok:",
        145: "Tempo raggiunto",
        162: " valori ",
        163: "°C",
        164: "Termometro",
        167: "Rete",
        # The Power button is 35 pixels wide; Italian panels label it On/Off too.
        168: "Off",
        169: "Pausa",
        186: "T :",
        187: "Fine :",
        188: "Misura ",
        211: "On",
        212: "Inizio il ",
        222: "Fine il ",
        224: "Fine normale",
    }),
    17: ("Japanese", {
        1: "部品が3個未満です",
        2: "依存先の部品が不明です",
        3: "部品の端子が未接続です",
        4: "グランドが1つもありません",
        5: "不正なノード",
        56: "°K",
        57: None,
        101: "すべての部品が短絡しています",
        102: "閉路行列のエラー",
        103: "停止要求",
        104: "点数の上限に達しました",
        106: "CalCompo エラー",
        107: "戻り値 Ok のエラー:",
        145: "時間に達しました",
        162: " 測定値 ",
        163: "°C",
        164: "温度計",
        167: "電源",
        168: "オフ",
        169: "一時停止",
        186: "T :",
        187: "終了 :",
        188: "測定 ",
        211: "オン",
        212: "開始 ",
        222: "終了 ",
        224: "正常終了",
    }),
    22: ("Portuguese", {
        1: "Menos de 3 componentes",
        2: "Componente vinculado desconhecido",
        3: "Terminal de componente não conectado",
        4: "Falta pelo menos um terra",
        5: "Nó incorreto",
        56: "°K",
        57: " às ",
        101: "Todos os componentes em curto-circuito",
        102: "Erro na matriz ciclomática",
        103: "Pedido de parada",
        104: "Número de pontos atingido",
        106: "Erro CalCompo",
        107: "Erro de retorno Ok:",
        145: "Tempo atingido",
        162: " valores ",
        163: "°C",
        164: "Termômetro",
        167: "Energia",
        168: "Desl.",
        169: "Pausa",
        186: "T :",
        187: "Fim :",
        188: "Medição ",
        211: "Lig.",
        212: "Início em ",
        222: "Fim em ",
        224: "Fim normal",
    }),
    25: ("Russian", {
        1: "Менее 3 компонентов",
        2: "Неизвестный связанный компонент",
        3: "Вывод компонента не подключён",
        4: "Нет ни одной земли",
        5: "Неверный узел",
        56: "°K",
        57: " в ",
        101: "Все компоненты замкнуты накоротко",
        102: "Ошибка цикломатической матрицы",
        103: "Запрос остановки",
        104: "Достигнуто число точек",
        106: "Ошибка CalCompo",
        107: "Ошибка возврата Ok:",
        145: "Время достигнуто",
        162: " значения ",
        163: "°C",
        164: "Термометр",
        167: "Питание",
        168: "Выкл",
        169: "Пауза",
        186: "T :",
        187: "До :",
        188: "Измерение ",
        211: "Вкл",
        212: "Начало ",
        222: "Конец ",
        224: "Нормальное завершение",
    }),
    33: ("Indonesian", {
        1: "Kurang dari 3 komponen",
        2: "Komponen terkait tidak dikenal",
        3: "Pin komponen tidak terhubung",
        4: "Tidak ada satu pun ground",
        5: "Simpul salah",
        56: "°K",
        57: " pukul ",
        101: "Semua komponen terhubung singkat",
        102: "Kesalahan matriks siklomatik",
        103: "Permintaan berhenti",
        104: "Jumlah titik tercapai",
        106: "Kesalahan CalCompo",
        107: "Kesalahan nilai balik Ok:",
        145: "Waktu tercapai",
        162: " nilai ",
        163: "°C",
        164: "Termometer",
        167: "Daya",
        168: "Mati",
        169: "Jeda",
        186: "T :",
        187: "Akhir :",
        188: "Pengukuran ",
        211: "Nyala",
        212: "Mulai tanggal ",
        222: "Selesai tanggal ",
        224: "Selesai normal",
    }),
    57: ("Hindi", {
        1: "3 से कम घटक",
        2: "अज्ञात संबद्ध घटक",
        3: "घटक का पिन जुड़ा नहीं है",
        4: "कम से कम एक ग्राउंड आवश्यक है",
        5: "गलत नोड",
        56: "°K",
        57: " समय ",
        101: "सभी घटक शॉर्ट-सर्किट में हैं",
        102: "चक्रीय आव्यूह में त्रुटि",
        103: "रोकने का अनुरोध",
        104: "बिंदुओं की संख्या पूरी हुई",
        106: "CalCompo त्रुटि",
        107: "रिटर्न Ok त्रुटि:",
        145: "समय पूरा हुआ",
        162: " मान ",
        163: "°C",
        164: "तापमापी",
        167: "पावर",
        168: "बंद",
        169: "विराम",
        186: "T :",
        187: "अंत :",
        188: "मापन ",
        211: "चालू",
        212: "प्रारंभ ",
        222: "समाप्ति ",
        224: "सामान्य समाप्ति",
    }),
}


def rc_literal(text):
    """An L"..." literal; windres reads at most four hex digits after \\x,
    so a fixed width keeps a following letter or digit out of the escape."""
    out = []
    for ch in text:
        code = ord(ch)
        if code > 0xFFFF:
            raise ValueError(f"outside the BMP: {text!r}")
        if ch == '"':
            out.append('""')
        elif ch == "\\":
            out.append("\\\\")
        elif 0x20 <= code < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\x{code:04x}")
    return 'L"' + "".join(out) + '"'


def edges(text):
    return (text[:1] == " ", text[-1:] == " ")


def check():
    english = LANGUAGES[9][1]
    for lang, (name, texts) in LANGUAGES.items():
        if set(texts) != set(TEXT_NUMBERS):
            raise SystemExit(f"{name}: texts {sorted(set(TEXT_NUMBERS) ^ set(texts))}"
                             " missing or extra")
        for n, text in texts.items():
            if text is None:
                continue
            if not text:
                raise SystemExit(f"{name} {n}: empty text; use None")
            # Callers rely on the blanks at the ends, so they follow English.
            if edges(text) != edges(english[n]):
                raise SystemExit(f"{name} {n}: blanks at the ends differ from English")


def render():
    lines = [
        "// Generated by resources/tools/make_strings.py; edit the texts there.",
        "// Identifier = language number * 1000 + text number.",
        "",
        "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
        "",
    ]
    for lang, (name, texts) in LANGUAGES.items():
        lines.append(f"// {name}")
        lines.append("STRINGTABLE")
        lines.append("BEGIN")
        for n in TEXT_NUMBERS:
            text = texts[n]
            if text is None:
                # windres stores "" as a zero-length slot, which LoadStringW
                # reports as length 0 just like an absent entry.
                lines.append(f'  {lang * 1000 + n} ""')
            else:
                lines.append(f"  {lang * 1000 + n} {rc_literal(text)}")
        lines.append("END")
        lines.append("")
    return "\n".join(lines)


def main():
    check()
    target = pathlib.Path(__file__).resolve().parent.parent / "strings.rc"
    target.write_text(render(), encoding="ascii", newline="\n")
    print(f"wrote {target}", file=sys.stderr)


if __name__ == "__main__":
    main()
