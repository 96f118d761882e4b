#!/usr/bin/env python3
"""An independent reading of the user profile's statistics, for the tests.

Input: a JSON file {"now": text, "emoji": [texts], "entries": [{"date": text
or null, "text": text or null}, ...]} in the table's row order. Output (the
second argument): the statistics under the profile's own keys.
"""
import datetime
import json
import re
import sys

INVISIBLE = {"\u200d", "\ufe0f"}
DATE_TIME = re.compile(r"^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$")


def parse(date):
    match = DATE_TIME.match(date or "")
    return datetime.datetime(*map(int, match.groups())) if match else None


def length(text):
    return sum(1 for c in text if c not in INVISIBLE)


def lower(text):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" or "Ａ" <= c <= "Ｚ" else c for c in text)


def ranked(counts):
    order = sorted(counts.items(), key=lambda item: -item[1])  # stable: first met first
    return order[:10]


def profile(data):
    entries = data["entries"]
    now = datetime.datetime.strptime(data["now"], "%Y-%m-%d %H:%M:%S")
    dates = [e["date"] for e in entries if e["date"] is not None]
    times = [t for t in (parse(d) for d in dates) if t]
    days = sorted({t.date() for t in times})
    per_day = {}
    for t in times:
        per_day[t.date()] = per_day.get(t.date(), 0) + 1

    blank = 0
    for earlier, later in zip(days, days[1:]):
        blank = max(blank, (later - earlier).days - 1)
    if days:
        blank = max(blank, (now - datetime.datetime.combine(days[-1], datetime.time())).days - 1)

    hours, months, weeks = [0] * 24, [0] * 12, [0] * 7
    for t in times:
        hours[t.hour] += 1
        months[t.month - 1] += 1
        weeks[(t.weekday() + 1) % 7] += 1

    lengths = [length(e["text"]) if e["text"] is not None else 0 for e in entries]
    line_count, line_min, line_min_date, line_max, line_max_date = 0, None, "", 0, ""
    for e in entries:
        n = e["text"].count("\n") + 1 if e["text"] is not None else 0
        if line_min is None or n < line_min:
            line_min = n
            if e["date"] is not None:
                line_min_date = e["date"]
        if n > line_max:
            line_max = n
            if e["date"] is not None:
                line_max_date = e["date"]
        line_count += n

    classes = dict(all=0, alpha=0, hira=0, kata=0, kanji=0, other=0)
    tags, tag_total = {}, 0
    emoji_list = sorted(data["emoji"], key=lambda e: -len(e.encode("utf-16-le")))
    emoji, emoji_total = {}, 0
    for e in entries:
        text = e["text"]
        if text is None:
            continue
        for c in text:
            if c in INVISIBLE:
                continue
            classes["all"] += 1
            if "A" <= c <= "Z" or "a" <= c <= "z":
                classes["alpha"] += 1
            elif "\u3040" <= c <= "\u309f":
                classes["hira"] += 1
            elif "\u30a0" <= c <= "\u30ff":
                classes["kata"] += 1
            elif "\u4e00" <= c <= "\u9fff":
                classes["kanji"] += 1
            else:
                classes["other"] += 1
        for match in re.finditer(r"(#\S+)(\s|$)", text):
            tag = lower(match.group(1))
            tags[tag] = tags.get(tag, 0) + 1
            tag_total += 1
        for e_ in emoji_list:
            if e_ not in text:
                continue
            for key in emoji:  # walks the counts kept so far, in order of first count
                if key == e_:
                    emoji[key] += 1
                    emoji_total += 1
                    break
                if e_ in key and not key.startswith(e_):
                    break
            else:
                emoji[e_] = 1
                emoji_total += 1

    return {
        "firstDiaryDate": min(dates) if dates else "",
        "lastDiaryDate": max(dates) if dates else "",
        "dateCount": len(days),
        "articleCount": len(dates),
        "mostWrittenCount": max(per_day.values()) if per_day else 0,
        "mostContinuousWritten": max(per_day.values()) if per_day else 0,
        "mostLongestBlank": blank,
        "articleCountByHour": hours,
        "articleCountByMonth": months,
        "articleCountByWeek": weeks,
        "averageArticleLength": sum(lengths) // len(lengths) if lengths else 0,
        "lineCount": line_count,
        "lineMin": -1 if line_min is None else line_min,
        "lineMinDate": line_min_date,
        "lineMax": line_max,
        "lineMaxDate": line_max_date,
        "shortestArticleLength": min(lengths) if lengths else 0,
        "longestArticleLength": max(lengths) if lengths else 0,
        "wordCount": classes["all"],
        "alphabetCount": classes["alpha"],
        "hiraganaCount": classes["hira"],
        "katakanaCount": classes["kata"],
        "kanjiCount": classes["kanji"],
        "otherCount": classes["other"] - emoji_total,
        "tagCount": tag_total,
        "highFrequencyTag": [{"tagName": t, "count": n} for t, n in ranked(tags)],
        "emojiCount": emoji_total,
        "emojiTypeCount": len(emoji),
        "highFrequencyEmoji": [{"emoji": t, "count": n} for t, n in ranked(emoji)],
    }


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as source:
        result = profile(json.load(source))
    with open(sys.argv[2], "w", encoding="utf-8") as target:
        json.dump(result, target, ensure_ascii=False)
