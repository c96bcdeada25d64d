#!/usr/bin/env python3
"""Checks the locale files in assets/Locales.

Usage: tools/check_locales.py [locales-folder]

Reports every problem found and exits with status 1 when there is any. The build does not run this; run it by
hand (or from CI) after editing a locale file.

What it checks:
  - all 46 locale files exist, parse as JSON objects, and their "id" equals the file name;
  - metadata members have the right JSON types and enumeration values the game knows;
  - "stringTable" keys are text key names, and each value is a non-empty string or array of strings;
  - every locale is complete: marked "isComplete": true, with a text for every key except NONE;
  - keys that the game looks up with a count are arrays with one variant per plural form of the locale's rule,
    other keys are single strings;
  - placeholders are known parameter names and every placeholder of an en_US text also appears in every
    locale's text of the same key (and no locale adds a placeholder that en_US lacks).
"""

import json
import os
import re
import sys

# Locale ids in the order the game loads them.
LOCALE_IDS = [
    "en_US", "am", "ar", "bg", "ca", "cs", "cy", "da", "de", "el", "en_GB", "eo", "es_ES", "es_MX", "fi", "fr",
    "ga_IE", "hi", "hr", "hu", "id", "it", "ja", "ko", "mi", "ms", "nl", "nn_NO", "no", "pl", "pt_BR", "pt_PT",
    "ru", "sk", "sr", "sr_CS", "sv_SE", "sv_FI", "tr", "tg", "th", "uk", "yo", "zh_CN", "zh_HK", "zh_TW",
]

# Locales that must carry every text: all of them (the game skips an incomplete one at start-up, and its players
# would get the fallback, zh_CN, instead).
COMPLETE_IDS = list(LOCALE_IDS)

# Text key names (StringId), in value order.
STRING_IDS = [
    "NONE", "QUELMIR", "TUTORIAL", "AUCKLAND", "BERLIN", "CAIRO", "GUANGZHOU", "HONG_KONG", "LAGOS",
    "LONDON", "MELBOURNE", "MONTREAL", "MUMBAI", "NEW_YORK_CITY", "OSAKA", "PARIS", "SAINT_PETERSBURG",
    "SAN_FRANCISCO", "SAO_PAULO", "SEOUL", "SHANGHAI", "STOCKHOLM", "WASHINGTON_DC", "ISTANBUL", "SINGAPORE",
    "LONDON_1960", "PARIS_1937", "NEW_YORK_CITY_1972", "BARCELONA", "SANTIAGO", "CHICAGO", "CHONGQING",
    "BUDAPEST", "ADDIS_ABABA", "NANJING", "BOSTON", "TASHKENT", "CANBERRA", "AUCKLAND_DESCRIPTION", "BERLIN_DESCRIPTION",
    "CAIRO_DESCRIPTION", "GUANGZHOU_DESCRIPTION", "HONG_KONG_DESCRIPTION", "LAGOS_DESCRIPTION",
    "LONDON_DESCRIPTION", "MELBOURNE_DESCRIPTION", "MONTREAL_DESCRIPTION", "MUMBAI_DESCRIPTION",
    "NEW_YORK_CITY_DESCRIPTION", "OSAKA_DESCRIPTION", "PARIS_DESCRIPTION", "SAINT_PETERSBURG_DESCRIPTION",
    "SAN_FRANCISCO_DESCRIPTION", "SAO_PAULO_DESCRIPTION", "SEOUL_DESCRIPTION", "SHANGHAI_DESCRIPTION",
    "STOCKHOLM_DESCRIPTION", "WASHINGTON_DC_DESCRIPTION", "ISTANBUL_DESCRIPTION", "SINGAPORE_DESCRIPTION",
    "LONDON_1960_DESCRIPTION", "PARIS_1937_DESCRIPTION", "NEW_YORK_CITY_1972_DESCRIPTION",
    "BARCELONA_DESCRIPTION", "SANTIAGO_DESCRIPTION", "CHICAGO_DESCRIPTION", "CHONGQING_DESCRIPTION",
    "BUDAPEST_DESCRIPTION", "ADDIS_ABABA_DESCRIPTION", "NANJING_DESCRIPTION", "BOSTON_DESCRIPTION",
    "TASHKENT_DESCRIPTION", "CANBERRA_DESCRIPTION", "AUSTRALIA", "BRAZIL", "CANADA", "CHINA", "EGYPT", "ENGLAND", "FRANCE",
    "GERMANY", "INDIA", "JAPAN", "NEW_ZEALAND", "RUSSIA", "USA", "SOUTH_KOREA", "UZBEKISTAN", "SPAIN", "SWEDEN", "TURKEY", "PLAY",
    "DAILY", "DAILY_CHALLENGE", "OPTIONS", "EXIT", "CHANGELOG", "ACHIEVEMENT", "ACHIEVE", "TRELLO",
    "TWC_SUPPORT", "TWC_COMMUNITY", "STEAM_COMMUNITY", "CLASSIC", "ZEN", "EXTREME", "SANDBOX",
    "CLASSIC_DESCRIPTION", "ZEN_DESCRIPTION", "EXTREME_DESCRIPTION", "SANDBOX_DESCRIPTION", "RESOLUTION",
    "FULLSCREEN", "DISPLAY", "LANGUAGE", "NIGHT_MODE", "COLORBLIND_MODE", "SKIP_TRANSITIONS", "AUDIO",
    "VOLUME", "ICLOUD", "GOOGLE_PLAY", "GOOGLE_CLOUD", "PRIVACY_POLICY", "AUDIO_FULL", "AUDIO_MINIMAL",
    "AUDIO_SILENT", "VOLUME_QUIET", "VOLUME_MEDIUM", "VOLUME_LOUD", "RESET_PROFILE", "RESET_PROFILE_CONFIRM",
    "SAVE_TO_STEAM_CLOUD", "FACEBOOK", "FACEBOOK_CONNECT", "FACEBOOK_DISCONNECT",
    "LEADERBOARD_CONNECT_REQUEST", "LEADERBOARD_CONNECT_REQUEST_APPGALLERY", "DAILY_CONNECT_REQUEST",
    "DAILY_UPGRADE_REQUEST", "MARNOCK_USER_TERMS", "MARNOCK_USER_TERMS_CONFIRMATION", "SP_HOWTOPLAY",
    "SP_HOWTOPLAY_POPUP", "DEDUZEZU_USER_TERM", "DEDUZEZU_RANKING", "VIBRATION", "DELETE_SAVED_GAME_CONFIRM",
    "SIGNED_IN_TO_ICLOUD", "ONLINE", "SYNCED_WITH_ICLOUD", "SYNCING_WITH_ICLOUD",
    "ICLOUD_NOT_CONNECTED_TO_INTERNET", "ICLOUD_NOT_LOGGED_IN", "ICLOUD_NETWORK_ERROR",
    "ICLOUD_AUTHENTICATION_ERROR", "ICLOUD_UPDATE_REQUIRED", "ICLOUD_RESTRICTED_ACCOUNT", "BEST_SCORE",
    "TIME_PLAYED", "MINUTES", "HOURS", "ACHIEVEMENTS", "MODE", "CHALLENGE", "CHALLENGE_COMPLETED",
    "UNLOCK_REQUIREMENTS_SCORE_CITY", "UNLOCK_REQUIREMENTS_SCORE_MODE",
    "UNLOCK_REQUIREMENTS_SCORE_CITY_MODE", "UNLOCK_REQUIREMENTS_WEEK_CITY", "UNLOCK_REQUIREMENTS_WEEK_MODE",
    "UNLOCK_REQUIREMENTS_WEEK_CITY_MODE", "UNLOCK_REQUIREMENTS_DAY_CITY", "UNLOCK_REQUIREMENTS_DAY_MODE",
    "UNLOCK_REQUIREMENTS_DAY_CITY_MODE", "TWO_CITIES_LIST", "TWO_CITIES_FINAL", "THREE_CITIES_FINAL",
    "ACHIEVEMENT_ONE_TUNNEL", "ACHIEVEMENT_TWO_TUNNELS", "ACHIEVEMENT_THREE_LINES", "ACHIEVEMENT_FOUR_LINES",
    "ACHIEVEMENT_ONE_LOCO_PER_LINE", "ACHIEVEMENT_EIGHT_STATIONS_PER_LINE",
    "ACHIEVEMENT_TWO_LINES_WITH_SQUARES", "ACHIEVEMENT_ONE_LINE_WITH_TUNNELS", "ACHIEVEMENT_ALL_LOOPS",
    "ACHIEVEMENT_ONE_CARRIAGE_PER_LINE", "ACHIEVEMENT_ONE_SHARED_STATION", "ACHIEVEMENT_ONE_LOOP",
    "ACHIEVEMENT_FAIL_MAX_CARRIAGE_PER_LINE", "ACHIEVEMENT_FAIL_MAX_CARRIAGE_GLOBAL",
    "ACHIEVEMENT_FAIL_MAX_LINE_GLOBAL", "ACHIEVEMENT_FAIL_MAX_LINE_SQUARE",
    "ACHIEVEMENT_FAIL_MAX_LINE_CROSSING", "ACHIEVEMENT_FAIL_MAX_CROSSING_PER_LINE",
    "ACHIEVEMENT_FAIL_MAX_CROSSING_GLOBAL", "ACHIEVEMENT_FAIL_MAX_LOCOS_PER_LINE",
    "ACHIEVEMENT_FAIL_MAX_LOCOS_GLOBAL", "ACHIEVEMENT_FAIL_MIN_LOOPS_PER_LINE",
    "ACHIEVEMENT_FAIL_MAX_LOOPS_GLOBAL", "ACHIEVEMENT_FAIL_MAX_STATIONS_PER_LINE",
    "ACHIEVEMENT_FAIL_MIN_HUBS_GLOBAL", "ABANDON_CHALLENGE", "ACHIEVEMENT_DESCRIPTION_LONDON1",
    "ACHIEVEMENT_DESCRIPTION_LONDON2", "ACHIEVEMENT_DESCRIPTION_LONDON3", "ACHIEVEMENT_DESCRIPTION_PARIS1",
    "ACHIEVEMENT_DESCRIPTION_PARIS2", "ACHIEVEMENT_DESCRIPTION_PARIS3", "ACHIEVEMENT_DESCRIPTION_NYC1",
    "ACHIEVEMENT_DESCRIPTION_NYC2", "ACHIEVEMENT_DESCRIPTION_NYC3", "ACHIEVEMENT_DESCRIPTION_BERLIN1",
    "ACHIEVEMENT_DESCRIPTION_BERLIN2", "ACHIEVEMENT_DESCRIPTION_HONGKONG1",
    "ACHIEVEMENT_DESCRIPTION_HONGKONG2", "ACHIEVEMENT_DESCRIPTION_OSAKA1", "ACHIEVEMENT_DESCRIPTION_OSAKA2",
    "ACHIEVEMENT_DESCRIPTION_STPETERSBURG1", "ACHIEVEMENT_DESCRIPTION_STPETERSBURG2",
    "ACHIEVEMENT_DESCRIPTION_MONTREAL1", "ACHIEVEMENT_DESCRIPTION_MONTREAL2",
    "ACHIEVEMENT_DESCRIPTION_SAOPAULO1", "ACHIEVEMENT_DESCRIPTION_SAOPAULO2",
    "ACHIEVEMENT_DESCRIPTION_CAIRO1", "ACHIEVEMENT_DESCRIPTION_CAIRO2", "ACHIEVEMENT_DESCRIPTION_AUCKLAND1",
    "ACHIEVEMENT_DESCRIPTION_AUCKLAND2", "ACHIEVEMENT_DESCRIPTION_MELBOURNE1",
    "ACHIEVEMENT_DESCRIPTION_MELBOURNE2", "ACHIEVEMENT_DESCRIPTION_DAILYCHALLENGEONEDAY",
    "ACHIEVEMENT_DESCRIPTION_DAILYCHALLENGEONEWEEK", "ACHIEVEMENT_DESCRIPTION_SANFRANCISCO1",
    "ACHIEVEMENT_DESCRIPTION_SANFRANCISCO2", "ACHIEVEMENT_DESCRIPTION_SEOUL1",
    "ACHIEVEMENT_DESCRIPTION_SEOUL2", "ACHIEVEMENT_DESCRIPTION_SHANGHAI1",
    "ACHIEVEMENT_DESCRIPTION_SHANGHAI2", "ACHIEVEMENT_DESCRIPTION_WASHINGTONDC1",
    "ACHIEVEMENT_DESCRIPTION_WASHINGTONDC2", "ACHIEVEMENT_DESCRIPTION_ISTANBUL1",
    "ACHIEVEMENT_DESCRIPTION_ISTANBUL2", "ACHIEVEMENT_DESCRIPTION_MUMBAI1",
    "ACHIEVEMENT_DESCRIPTION_MUMBAI2", "ACHIEVEMENT_DESCRIPTION_STOCKHOLM1",
    "ACHIEVEMENT_DESCRIPTION_STOCKHOLM2", "ACHIEVEMENT_DESCRIPTION_SINGAPORE1",
    "ACHIEVEMENT_DESCRIPTION_SINGAPORE2", "ACHIEVEMENT_DESCRIPTION_GUANGZHOU1",
    "ACHIEVEMENT_DESCRIPTION_GUANGZHOU2", "ACHIEVEMENT_DESCRIPTION_BARCELONA1",
    "ACHIEVEMENT_DESCRIPTION_BARCELONA2", "ACHIEVEMENT_DESCRIPTION_LAGOS1", "ACHIEVEMENT_DESCRIPTION_LAGOS2",
    "ACHIEVEMENT_DESCRIPTION_SANTIAGO1", "ACHIEVEMENT_DESCRIPTION_SANTIAGO2",
    "ACHIEVEMENT_DESCRIPTION_CHICAGO1", "ACHIEVEMENT_DESCRIPTION_CHICAGO2",
    "ACHIEVEMENT_DESCRIPTION_CHONGQING1", "ACHIEVEMENT_DESCRIPTION_CHONGQING2",
    "ACHIEVEMENT_DESCRIPTION_BUDAPEST1", "ACHIEVEMENT_DESCRIPTION_BUDAPEST2",
    "ACHIEVEMENT_DESCRIPTION_NANJING1", "ACHIEVEMENT_DESCRIPTION_NANJING2",
    "ACHIEVEMENT_DESCRIPTION_ADDISABABA1", "ACHIEVEMENT_DESCRIPTION_ADDISABABA2",
    "ACHIEVEMENT_DESCRIPTION_TASHKENT1", "ACHIEVEMENT_DESCRIPTION_TASHKENT2",
    "ACHIEVEMENT_DESCRIPTION_BOSTON1", "ACHIEVEMENT_DESCRIPTION_BOSTON2", "TODAY", "CITY", "TIME_LEFT",
    "DAILY_CHALLENGE_UNAVAILABLE", "DAILY_CHALLENGE_UNKNOWN_MAP", "DAILY_CHALLENGE_SCORE",
    "DAILY_CHALLENGE_SCORE_NOT_YET_PLAYED", "DAILY_CHALLENGE_COMPETE", "DAILY_CHALLENGE_REPLAY", "RESUME",
    "EXIT_TO_MENU", "EXIT_TO_DESKTOP", "WEEK", "EFFICIENCY_MILESTONE", "NEW_LOCOMOTIVE_BLURB",
    "NEW_LOCOMOTIVE_CHOICE_BLURB", "NEW_ASSET_BLURB", "NEW_ASSETS_BLURB", "NEW_ASSET_REMAINING", "GAME_OVER",
    "GAME_OVER_BLURB_LINE_1", "GAME_OVER_BLURB_PASSENGERS_TRAVELED", "GAME_OVER_BLURB_DAYS",
    "GAME_OVER_BLURB_LINE_2", "RESTART", "CONTINUE", "CONTINUE_ENDLESS", "CONTINUE_SANDBOX",
    "CONTINUE_SANDBOX_SHORT", "MENU", "DAY_TITLE", "FRIENDS", "RANK", "PLAYER", "PASSENGERS", "YOU",
    "TOP_PERCENTILE", "BOTTOM_PERCENTILE", "LEADERBOARD_CONNECTION_ERROR", "MONDAY", "TUESDAY", "WEDNESDAY",
    "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY", "RATE_US", "TUTORIAL_EFFICIENCY_ONE",
    "TUTORIAL_EFFICIENCY_TWO", "TUTORIAL_EXTREME", "TUTORIAL_SANDBOX", "TUTORIAL_DAILY_CHALLENGE_ONE",
    "TUTORIAL_DAILY_CHALLENGE_TWO", "TUTORIAL_ACHIEVEMENT_MODE", "DUPLICATE_STATION_TIP", "TUNNELS_TIP",
    "BRIDGES_TIP", "LINES_TIP", "LINES_MORE_TIP", "TRAIN_COUNT_TIP_FOUR", "TRAIN_COUNT_TIP_FIVE",
    "TRAIN_COUNT_TIP_SIX", "TRAIN_COUNT_TIP_SIX_SANDBOX", "TRAIN_COUNT_TIP_EIGHT_SANDBOX", "CARRIAGE_COUNT",
    "BUILD_LINE_START_TIP", "BUILD_LINE_END_TIP", "EXTEND_LINE_TIP", "EXTEND_LINE_STATION_TIP",
    "CROSSING_TIP", "CONNECT_TIP", "MIDDLE_EDIT_LINK_TIP", "MIDDLE_EDIT_STATION_TIP",
    "PLACE_ASSET_START_TIP", "PLACE_ASSET_END_TIP", "LINE_DELETE_TIP_MOBILE",
    "LINE_DELETE_TIP_MOBILE_FORCE_TOUCH", "LINE_DELETE_TIP_MOBILE_ANDROID", "LINE_DELETE_TIP_DESKTOP",
    "AMBIGUOUS_STATION_TIP", "SANDBOX_EDIT_BUTTON_TIP", "SANDBOX_ADD_STATION_TIP",
    "SANDBOX_EDIT_STATION_TIP", "SANDBOX_EDIT_LINE_TIP", "SCREENSHOTS_SAVED_TO_DESKTOP",
    "SCREENSHOTS_SAVED_TO_PICTURES", "SCREENSHOTS_SAVED_TO_STEAM", "SCREENSHOT_ERROR", "SCREENSHOTS_ERROR",
    "ANIMATED_GIF_SAVED_TO_DESKTOP", "ANIMATED_GIF_SAVED_TO_PICTURES", "ANIMATED_GIF_ERROR",
    "ANDROID_REQUEST_WRITE_EXTERNAL_STORAGE", "ANDROID_SETTINGS", "SHARE", "TWITTER_SHARE_MESSAGE",
    "TWITTER_OK", "TWITTER_CANCEL", "GIPHY_UPLOAD_FAILED", "GIPHY_CHECK_CONNECTION", "STUDIO_BLURB",
    "NEWSLETTER_BLURB", "NEWSLETTER_SIGN_UP", "ENTER_EMAIL_PROMPT", "NICKNAME_PROMPT", "SUBSCRIBE_SUCCESSFUL",
    "INVALID_EMAIL_ERROR", "UNCONNECTED_ERROR", "UNKNOWN_ERROR_OCCURED", "ROUTE_UPGRADE_TITLE",
    "FERRY_LINE_UPGRADE_TITLE", "LOCOMOTIVE_UPGRADE_TITLE", "SHINKANSEN_UPGRADE_TITLE", "TRAM_UPGRADE_TITLE",
    "FERRY_UPGRADE_TITLE", "CARRIAGE_UPGRADE_TITLE", "INTERCHANGE_UPGRADE_TITLE", "BRIDGE_UPGRADE_TITLE",
    "TUNNEL_UPGRADE_TITLE", "LOCOMOTIVE_UPGRADE_DESCRIPTION", "SHINKANSEN_UPGRADE_DESCRIPTION",
    "TRAM_UPGRADE_DESCRIPTION", "FERRY_UPGRADE_DESCRIPTION", "ROUTE_UPGRADE_DESCRIPTION",
    "FERRY_LINE_UPGRADE_DESCRIPTION", "CARRIAGE_UPGRADE_DESCRIPTION", "INTERCHANGE_UPGRADE_DESCRIPTION",
    "CROSSING_UPGRADE_DESCRIPTION", "STATISTIC_DAILY_TRIPS", "STATISTIC_TOTAL_TRIPS",
    "STATISTIC_IMPATIENT_PASSENGERS", "STATISTIC_POPULATION", "STATISTIC_STATIONS", "STATISTIC_TRACK_LENGTH",
    "STATISTIC_AVERAGE_TRIP_DISTANCE", "STATISTIC_AVERAGE_WAITING_TIME", "STATISTIC_AVERAGE_NUM_TRANSFERS",
    "STATISTIC_TOTAL_CAPACITY", "STATISTIC_USED_CAPACITY", "STATISTIC_TRIP", "STATISTIC_PASSENGER",
    "STATISTIC_PEOPLE", "STATISTIC_STATION", "STATISTIC_DISTANCE", "STATISTIC_TRANSFER", "STATISTIC_SEAT",
    "CREDIT_PROGRAMMING", "CREDIT_ART", "CREDIT_DESIGN", "CREDIT_PRODUCTION",
    "CREDIT_ADDITIONAL_PROGRAMMING", "CREDIT_ADDITIONAL_AUDIO_DESIGN",
    "CREDIT_ADDITIONAL_COMMUNITY_MANAGEMENT", "CREDIT_QUALITY_ASSURANCE", "CREDIT_COMMUNITY_MANAGEMENT",
    "CREDIT_CONSULTING", "CREDIT_LEGAL", "CREDIT_ACCOUNTING", "CREDIT_TRANSLATION", "CREDIT_SPECIAL_THANKS",
    "CREDIT_VERY_SPECIAL_THANKS", "CREDIT_BRANDOVIX", "CREDIT_MARNOCK", "CREDIT_STUDIO_DIRECTOR",
    "CREDIT_STUDIO_ASSISTANT", "UPDATE_MESSAGE", "UPDATE_NO_LINK_MESSAGE", "SAMPLE_RATE_MESSAGE",
    "IMAGES_DIRECTORY", "QUELMIR_LONDON", "MORE_QUELMIR", "GAME_OVER_PREVIOUS_HIGH_SCORE",
    "GAME_OVER_NEW_HIGH_SCORE", "DEBUG_LOCK_ALL", "DEBUG_UNLOCK_ALL", "DEBUG_PREVIOUS_LANGUAGE",
    "DEBUG_NEXT_LANGUAGE", "DEBUG_SEND_REPORT", "GUIDE", "FAQ_TITLE_INTRO_A", "FAQ_TITLE_INTRO_B",
    "FAQ_TITLE_BUILD_LINE", "FAQ_TITLE_EXTEND_LINE", "FAQ_TITLE_MIDDLE_EDIT", "FAQ_TITLE_LOOP",
    "FAQ_TITLE_ASSETS", "FAQ_TITLE_OVERCROWDING", "FAQ_INTRO_A", "FAQ_INTRO_B", "FAQ_INTRO_C", "FAQ_INTRO_D",
    "FAQ_BUILD_LINE_A", "FAQ_BUILD_LINE_B", "FAQ_EXTEND_LINE_A", "FAQ_EXTEND_LINE_B", "FAQ_MIDDLE_EDIT_A",
    "FAQ_MIDDLE_EDIT_B", "FAQ_LOOP_A", "FAQ_LOOP_B", "FAQ_CROSSING_A", "FAQ_CROSSING_B",
    "FAQ_OVERCROWDING_A", "FAQ_OVERCROWDING_B", "UGC_TO_UGC_MENU", "UGC_TO_VANILLA_MENU", "UGC_INIT_FAILED",
    "UGC_STEAM_NOT_LOGGED_IN", "UGC_UPLOAD_STARTED", "UGC_UPDATE_STARTED", "UGC_UPLOAD_SUCCESS",
    "UGC_UPDATE_SUCCESS", "UGC_UPLOAD_CREATE_FAILURE", "UGC_UPLOAD_SUBMIT_FAILURE",
    "UGC_UPLOAD_ACCEPT_WORKSHOP_AGREEMENT", "UGC_UPLOAD_NO_PREVIEW", "UGC_UPLOAD_NO_PREVIEW_FILE",
    "UGC_UPLOAD_PREVIEW_TOO_BIG", "UGC_UPLOAD_PERMISSIONS", "UGC_EXTENSION_ASSET_NOT_ALLOWED",
    "UGC_EXTENSION_LOCOMOTIVE_NOT_ALLOWED", "UGC_EXTENSION_SHINKANSEN_NOT_ALLOWED",
    "UGC_EXTENSION_TRAM_NOT_ALLOWED", "UGC_EXTENSION_CARRIAGE_NOT_ALLOWED", "UGC_EXTENSION_TRAIN_LIMIT",
    "UGC_EXTENSION_BRIDGE_NOT_ALLOWED", "UGC_EXTENSION_TUNNEL_NOT_ALLOWED", "UGC_EXTENSION_PERMANENT_LINE",
    "UGC_EXTENSION_PERMANENT_LINE_NO_TRAINS", "UGC_DEFAULT", "UGC_COMMUNITY_TITLE", "UGC_COMMUNITY_BLURB",
    "UGC_STEAM_WORKSHOP_TITLE", "UGC_STEAM_WORKSHOP_BLURB", "AAK_LOGIN", "AAK_LOGOUT", "AAK_PROFILE_ICON",
    "AAK_PROFILE_COLOR", "AAK_ACCOUNT_ID", "AAK_GUEST_ACCOUNT", "AAK_DELETE_PROFILE_CONFIRM",
    "AAK_SAVE_PROFILE", "AAK_CREATE_PROFILE", "AAK_LAST_PLAYED", "AAK_NEW_PROFILE", "AAK_NEVER_PLAYED",
    "AAK_ISBN_WARNING", "AAK_ISBN_INFO", "AAK_AGE_NOTICE_HEADING", "AAK_AGE_NOTICE",
    "ACHIEVEMENT_TWO_CARRIAGES_PER_TRAIN", "ACHIEVEMENT_DESCRIPTION_LONDON4", "ACHIEVEMENT_DESCRIPTION_CHICAGO3",
    "ACHIEVEMENT_DESCRIPTION_CHONGQING3",]

# Placeholder names (StringParameterId).
PARAMETER_IDS = [
    "PASSENGER", "SCORE", "DURATION", "DAY", "WEEK", "EFFICIENCY", "EFFICIENCY_MILESTONE", "NUM_UPGRADES", "MODE",
    "CITY", "REQUIREMENT", "ONE", "TWO", "THREE", "PERCENTILE", "NUM", "UPDATE_VERSION", "UPDATE_URL", "QUELMIR",
    "URL", "SERVICE", "UGC_ERROR",
]

# Keys the game resolves with a count, so their text is chosen by the plural rule.
PLURAL_KEYS = {
    "MINUTES", "HOURS", "NEW_LOCOMOTIVE_BLURB", "NEW_ASSET_REMAINING", "GAME_OVER_BLURB_PASSENGERS_TRAVELED",
    "GAME_OVER_BLURB_DAYS", "LOCOMOTIVE_UPGRADE_TITLE", "SHINKANSEN_UPGRADE_TITLE", "TRAM_UPGRADE_TITLE",
    "FERRY_UPGRADE_TITLE", "BRIDGE_UPGRADE_TITLE", "TUNNEL_UPGRADE_TITLE", "STATISTIC_TRIP", "STATISTIC_PASSENGER",
    "STATISTIC_PEOPLE", "STATISTIC_STATION", "STATISTIC_DISTANCE", "STATISTIC_TRANSFER", "STATISTIC_SEAT",
}

# Placeholders the game fills for a key; a text for that key must use each of them (or the value is lost).
REQUIRED_PLACEHOLDERS = {
    "MINUTES": {"NUM"}, "HOURS": {"NUM"}, "NEW_ASSET_REMAINING": {"NUM"},
    "GAME_OVER_BLURB_PASSENGERS_TRAVELED": {"SCORE"}, "GAME_OVER_BLURB_DAYS": {"DURATION"},
    "GAME_OVER_BLURB_LINE_2": {"PASSENGER", "DURATION"}, "WEEK": {"WEEK"}, "DAY_TITLE": {"DAY"},
    "TOP_PERCENTILE": {"PERCENTILE"}, "BOTTOM_PERCENTILE": {"PERCENTILE"}, "LEADERBOARD_CONNECT_REQUEST": {"SERVICE"},
    "UPDATE_MESSAGE": {"UPDATE_VERSION", "UPDATE_URL"}, "UPDATE_NO_LINK_MESSAGE": {"UPDATE_VERSION"},
    "IMAGES_DIRECTORY": {"QUELMIR"}, "UGC_INIT_FAILED": {"CITY"}, "NICKNAME_PROMPT": {"NUM"},
    "TWO_CITIES_LIST": {"ONE", "TWO"}, "TWO_CITIES_FINAL": {"ONE", "TWO"}, "THREE_CITIES_FINAL": {"ONE", "TWO", "THREE"},
    "UNLOCK_REQUIREMENTS_SCORE_CITY": {"SCORE", "CITY"}, "UNLOCK_REQUIREMENTS_SCORE_MODE": {"SCORE", "MODE"},
    "UNLOCK_REQUIREMENTS_SCORE_CITY_MODE": {"SCORE", "CITY", "MODE"},
    "UNLOCK_REQUIREMENTS_WEEK_CITY": {"WEEK", "CITY"}, "UNLOCK_REQUIREMENTS_WEEK_MODE": {"WEEK", "MODE"},
    "UNLOCK_REQUIREMENTS_WEEK_CITY_MODE": {"WEEK", "CITY", "MODE"},
    "UNLOCK_REQUIREMENTS_DAY_CITY": {"DAY", "CITY"}, "UNLOCK_REQUIREMENTS_DAY_MODE": {"DAY", "MODE"},
    "UNLOCK_REQUIREMENTS_DAY_CITY_MODE": {"DAY", "CITY", "MODE"},
}
for _name in ("STATISTIC_TRIP", "STATISTIC_PASSENGER", "STATISTIC_PEOPLE", "STATISTIC_STATION", "STATISTIC_DISTANCE",
              "STATISTIC_TRANSFER", "STATISTIC_SEAT"):
    REQUIRED_PLACEHOLDERS[_name] = {"NUM"}

# Number of variants a plural text may give under each rule: (fewest that reach every index used for counts
# of zero and above, most the rule can pick). Variant indices past the end fall back to the last variant.
PLURAL_VARIANTS = {
    "Asian": (1, 1), "Latin": (2, 2), "French": (2, 2), "Czech": (3, 4), "Polish": (3, 4), "Serbian": (3, 3),
    "Romanian": (3, 3), "Ukrainian": (3, 4), "Welsh": (6, 6), "Russian": (3, 4), "Slovenian": (4, 4),
    "Gaelic": (5, 5), "Arabic": (6, 6),
}
DIGIT_GROUPINGS = {"COMMA_THOUSANDS", "SPACE_THOUSANDS", "PERIOD_THOUSANDS", "COMMA_TEN_THOUSANDS",
                   "COMMA_THOUSANDS_HUNDREDS"}
START_OF_WEEK = {"SUNDAY", "MONDAY"}
# Font character sets the font database provides.
CHARSETS = {"latin", "cyrillic", "greek", "arabic", "hebrew", "devanagari", "thai", "ethiopic", "ja", "ko",
            "zh-hans", "zh-hant"}
LINE_BREAK_MEMBERS = {"cannotStartLines", "cannotEndLines", "cannotSplit"}
TOP_LEVEL_MEMBERS = {"id", "isComplete", "textDirection", "digitGrouping", "pluralForm", "startOfWeek",
                     "capitaliseNouns", "charset", "name", "lineBreakRules", "stringTable"}

PLACEHOLDER = re.compile(r"\{([A-Z_]+)\}")


class Report:
    def __init__(self):
        self.problems = []

    def add(self, locale_id, text):
        self.problems.append("%s: %s" % (locale_id, text))


def variants(value):
    """The texts of a string-table value as a list, or None when the value has no usable form."""
    if isinstance(value, str):
        return [value]
    if isinstance(value, list):
        texts = [v for v in value if isinstance(v, str)]
        return texts if texts else None
    return None


def placeholders(value):
    found = set()
    for text in variants(value) or []:
        found.update(PLACEHOLDER.findall(text))
    return found


def check_file(folder, locale_id, report):
    path = os.path.join(folder, locale_id + ".json")
    if not os.path.isfile(path):
        report.add(locale_id, "file %s is missing" % path)
        return None
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        report.add(locale_id, "does not parse: %s" % error)
        return None
    if not isinstance(doc, dict):
        report.add(locale_id, "top level is not an object")
        return None

    for member in doc:
        if member not in TOP_LEVEL_MEMBERS:
            report.add(locale_id, "unknown member \"%s\"" % member)
    if doc.get("id") != locale_id:
        report.add(locale_id, "\"id\" is %r, expected the file name %r" % (doc.get("id"), locale_id))
    if not isinstance(doc.get("isComplete", True), bool):
        report.add(locale_id, "\"isComplete\" is not a boolean")
    if doc.get("textDirection", "ltr") not in ("ltr", "rtl"):
        report.add(locale_id, "\"textDirection\" is neither \"ltr\" nor \"rtl\"")
    if doc.get("digitGrouping", "COMMA_THOUSANDS") not in DIGIT_GROUPINGS:
        report.add(locale_id, "unknown \"digitGrouping\" %r" % doc.get("digitGrouping"))
    plural_form = doc.get("pluralForm", "Latin")
    if plural_form not in PLURAL_VARIANTS:
        report.add(locale_id, "unknown \"pluralForm\" %r" % plural_form)
        plural_form = "Latin"
    if doc.get("startOfWeek", "MONDAY") not in START_OF_WEEK:
        report.add(locale_id, "unknown \"startOfWeek\" %r" % doc.get("startOfWeek"))
    if not isinstance(doc.get("capitaliseNouns", False), bool):
        report.add(locale_id, "\"capitaliseNouns\" is not a boolean")
    if doc.get("charset", "latin") not in CHARSETS:
        report.add(locale_id, "unknown \"charset\" %r" % doc.get("charset"))
    if not isinstance(doc.get("name"), str) or not doc["name"].strip():
        report.add(locale_id, "has no display \"name\"")
    rules = doc.get("lineBreakRules")
    if rules is not None:
        if not isinstance(rules, dict):
            report.add(locale_id, "\"lineBreakRules\" is not an object")
        else:
            for member, value in rules.items():
                if member not in LINE_BREAK_MEMBERS:
                    report.add(locale_id, "unknown line-break member \"%s\"" % member)
                elif not isinstance(value, str) or not value:
                    report.add(locale_id, "line-break member \"%s\" is not a non-empty string" % member)
                elif " " in value or "\n" in value:
                    report.add(locale_id, "line-break member \"%s\" holds a space or line feed" % member)

    table = doc.get("stringTable")
    if not isinstance(table, dict):
        report.add(locale_id, "\"stringTable\" is missing or not an object")
        return None
    known = set(STRING_IDS) - {"NONE"}
    fewest, most = PLURAL_VARIANTS[plural_form]
    for key, value in table.items():
        if key not in known:
            report.add(locale_id, "\"%s\" is not a text key" % key)
            continue
        texts = variants(value)
        if texts is None:
            report.add(locale_id, "%s: value is neither a string nor an array of strings" % key)
            continue
        if isinstance(value, list) and len(texts) != len(value):
            report.add(locale_id, "%s: array holds elements that are not strings" % key)
        if not any(t.strip() for t in texts):
            report.add(locale_id, "%s: text is empty" % key)
        if key in PLURAL_KEYS:
            if not isinstance(value, list):
                report.add(locale_id, "%s: plural key should be an array of %d variant(s) (%s)"
                           % (key, fewest, plural_form))
            elif not fewest <= len(texts) <= most:
                report.add(locale_id, "%s: %d variant(s), the %s rule needs %s" % (
                    key, len(texts), plural_form, fewest if fewest == most else "%d to %d" % (fewest, most)))
        elif isinstance(value, list) and len(value) != 1:
            report.add(locale_id, "%s: not a plural key but has %d variants" % (key, len(value)))
        for name in placeholders(value):
            if name not in PARAMETER_IDS:
                report.add(locale_id, "%s: unknown placeholder {%s}" % (key, name))
        for text in texts:
            if text.count("{") != text.count("}"):
                report.add(locale_id, "%s: unbalanced braces in %r" % (key, text))
        for name in REQUIRED_PLACEHOLDERS.get(key, ()):
            for text in texts:
                if "{%s}" % name not in text:
                    report.add(locale_id, "%s: text %r lacks {%s}" % (key, text, name))
    if locale_id in COMPLETE_IDS:
        if doc.get("isComplete", True) is not True:
            report.add(locale_id, "should be marked complete")
        missing = [k for k in STRING_IDS if k != "NONE" and k not in table]
        if missing:
            shown = ", ".join(missing[:8]) + (", ..." if len(missing) > 8 else "")
            report.add(locale_id, "missing %d of %d text(s): %s" % (len(missing), len(STRING_IDS) - 1, shown))
    return table


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "Locales")
    report = Report()

    if len(set(STRING_IDS)) != len(STRING_IDS):
        report.add("script", "duplicate names in STRING_IDS")
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.endswith(".json") and name[:-5] not in LOCALE_IDS:
            report.add(name[:-5], "file is not one of the game's locales")

    tables = {locale_id: check_file(folder, locale_id, report) for locale_id in LOCALE_IDS}

    reference = tables.get("en_US") or {}
    for locale_id, table in tables.items():
        if table is None or locale_id == "en_US":
            continue
        for key, value in table.items():
            if key not in reference:
                continue
            expected = placeholders(reference[key])
            got = placeholders(value)
            if locale_id in COMPLETE_IDS and expected - got:
                report.add(locale_id, "%s: lacks placeholder(s) %s that en_US uses" % (
                    key, ", ".join("{%s}" % p for p in sorted(expected - got))))
            if got - expected:
                report.add(locale_id, "%s: placeholder(s) %s that en_US does not use" % (
                    key, ", ".join("{%s}" % p for p in sorted(got - expected))))

    for line in report.problems:
        print(line)
    read = sum(1 for t in tables.values() if t is not None)
    troubled = {line.split(":", 1)[0] for line in report.problems}
    whole = sum(1 for locale_id, t in tables.items() if t is not None and locale_id not in troubled)
    print("%d of %d locale files read, %d without a problem, %d problem(s)." % (
        read, len(LOCALE_IDS), whole, len(report.problems)))
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
