// Prompt logic: turns the workbench's prompt context into the prompt of one
// generated image, using the art direction in prompt-templates.js.
//
// A prompt is a short brief in sections, the way an art director briefs a
// photographer and a retoucher: the task, what must stay true to the product
// photo, composition, setting, light, colour, the store and marketplace look,
// the lettering, then quality and what to avoid. Domestic marketplaces get the
// brief in Chinese, TikTok Shop in English.
//
// Texts from the workbench (product name, title, points, requirements) are
// quoted as they are, on one line each; the prompt never invents figures.
//
// Each brief says once what the image letters, or forbids lettering in one
// line, and then nothing else in it asks for text: compositions, frames and
// light never mention lettering; a text is lettered word for word only as
// the seller wrote it, cut at a word boundary to fit, never given an "…".
// tools/print-prompts prints the briefs and checks them against its rule
// table (tools/print-prompts/prompt-rules.json).

var MaveloPromptEngine = (function () {
  'use strict';

  // ---- small helpers over untrusted values -------------------------------

  function text(value) {
    if (typeof value === 'string') return oneLine(value);
    if (typeof value === 'number' && isFinite(value)) return String(value);
    return '';
  }

  function object(value) {
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  // Strings, or objects with a "text" member, as a list of non-empty texts.
  function textList(value) {
    var out = [];
    if (!Array.isArray(value)) return out;
    for (var i = 0; i < value.length; i++) {
      var item = value[i];
      var t = item && typeof item === 'object' ? text(item.text) : text(item);
      if (t) out.push(t);
    }
    return out;
  }

  // Line breaks and runs of blanks become one space, so an outside text can
  // never break the structure of the brief.
  function oneLine(value) {
    return String(value).replace(/[\s\u2028\u2029]+/g, ' ').trim();
  }

  // ---- characters as the reader sees them --------------------------------

  // Code points that never start a character of their own: combining marks,
  // Indic and Thai vowel signs, Hangul vowel and final jamo, joiners,
  // variation selectors, emoji skin tones and tag characters.
  var extenders = [
    [0x0300, 0x036F], [0x0483, 0x0489], [0x0591, 0x05BD], [0x05BF, 0x05BF], [0x05C1, 0x05C2], [0x05C4, 0x05C5],
    [0x05C7, 0x05C7], [0x0610, 0x061A], [0x064B, 0x065F], [0x0670, 0x0670], [0x06D6, 0x06DC], [0x06DF, 0x06E4],
    [0x06E7, 0x06E8], [0x06EA, 0x06ED], [0x0900, 0x0903], [0x093A, 0x093C], [0x093E, 0x094F], [0x0951, 0x0957],
    [0x0962, 0x0963], [0x0E31, 0x0E31], [0x0E33, 0x0E3A], [0x0E47, 0x0E4E], [0x1160, 0x11FF], [0x1AB0, 0x1AFF],
    [0x1DC0, 0x1DFF], [0x200C, 0x200D], [0x20D0, 0x20FF], [0x302A, 0x302F], [0x3099, 0x309A], [0xD7B0, 0xD7FF],
    [0xFE00, 0xFE0F], [0xFE20, 0xFE2F], [0xFF9E, 0xFF9F], [0x1F3FB, 0x1F3FF], [0xE0020, 0xE007F], [0xE0100, 0xE01EF]
  ];

  function isExtender(cp) {
    for (var i = 0; i < extenders.length; i++) {
      if (cp < extenders[i][0]) return false;
      if (cp <= extenders[i][1]) return true;
    }
    return false;
  }

  // The text split into the characters a reader sees (grapheme clusters):
  // a base with its marks, an emoji with its modifiers and joined parts, a
  // flag of two regional indicators. (The script engine has no segmenter, and
  // Array.from on a string splits surrogate pairs in it; for..of does not.)
  function graphemes(value) {
    var out = [];
    var afterJoiner = false, openFlag = false;
    for (var ch of value) {
      var cp = ch.codePointAt(0);
      var regional = cp >= 0x1F1E6 && cp <= 0x1F1FF;
      if (out.length && (afterJoiner || isExtender(cp) || (regional && openFlag))) {
        out[out.length - 1] += ch;
        openFlag = false;
      } else {
        out.push(ch);
        openFlag = regional;
      }
      afterJoiner = cp === 0x200D;
    }
    return out;
  }

  var punctuation = /^[!-\/:-@\[-`{-~\u00A1-\u00BF\u2010-\u2027\u2030-\u205E\u3000-\u303F\uFE10-\uFE6F\uFF01-\uFF0F\uFF1A-\uFF20\uFF3B-\uFF40\uFF5B-\uFF65]/;
  var openers = '([{（【〔「『《〈“‘';
  var closers = ')]}）】〕」』》〉”’';
  // Marks that cannot end a cut-off text: separators, joiners and openers.
  var danglingEnd = /[\s,，、;；:：·\-–—_\/|&+([{（【〔「『《〈“‘]+$/;

  // Punctuation, and symbols such as emoji, which stand between words.
  function isMark(g) {
    if (punctuation.test(g)) return true;
    var cp = g.codePointAt(0);
    return (cp >= 0x2190 && cp <= 0x2BFF) || (cp >= 0x1F000 && cp <= 0x1FAFF);
  }

  function isIdeograph(g) {
    return /^[\u3040-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uAC00-\uD7AF\uF900-\uFAFF]/.test(g);
  }

  // Separators, openers and small English words that cannot end a cut text.
  function trimEnd(value) {
    var before;
    do {
      before = value;
      value = value.replace(danglingEnd, '').replace(/\s+(and|or|with|for|of|the|a|an|to|in|on|at|by|from)$/i, '');
    } while (value !== before);
    return value;
  }

  // Drops a trailing opener that lost its closer in the cut, and what follows it.
  function closeBrackets(value) {
    var depth = [];
    var chars = Array.prototype.slice.call(value);
    for (var i = 0; i < chars.length; i++) {
      if (openers.indexOf(chars[i]) >= 0) depth.push(i);
      else if (closers.indexOf(chars[i]) >= 0 && depth.length) depth.pop();
    }
    return depth.length ? chars.slice(0, depth[0]).join('') : value;
  }

  // How wide a character sets: ideographs, kana, Hangul, full-width forms and
  // emoji take two columns, everything else one.
  function columns(g) {
    var cp = g.codePointAt(0);
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD) ? 2 : 1;
  }

  function width(value) {
    var chars = graphemes(value);
    var total = 0;
    for (var i = 0; i < chars.length; i++) total += columns(chars[i]);
    return total;
  }

  // At most `max` columns of `value` (an ideograph takes two), cut at a word
  // or punctuation boundary, never inside a character and never with an
  // added ellipsis: the result is the start of `value` itself, so a text
  // lettered word for word stays the seller's own text. A cut prefers a
  // punctuation mark or symbol, then a space or a change between ideographs
  // and other letters, then the gap between two ideographs, keeping at least
  // a third of the room where it can; a text without any boundary is cut at
  // the last character that fits.
  function fitText(value, max) {
    var chars = graphemes(value);
    var fits = 0, used = 0;
    while (fits < chars.length && used + columns(chars[fits]) <= max) used += columns(chars[fits++]);
    if (fits === chars.length) return value;
    var best = { 3: 0, 2: 0, 1: 0 };
    for (var k = fits; k > 0; k--) {
      var before = chars[k - 1], after = chars[k];
      var kind = isMark(after) || isMark(before) ? 3
               : /^\s/.test(after) || /^\s/.test(before) || isIdeograph(before) !== isIdeograph(after) ? 2
               : isIdeograph(before) && isIdeograph(after) ? 1 : 0;
      if (kind && !best[kind]) best[kind] = k;
    }
    var third = Math.ceil(fits / 3);
    var cut = best[3] >= third ? best[3] : best[2] >= third ? best[2] : best[1] || best[3] || best[2] || fits;
    var out = trimEnd(closeBrackets(chars.slice(0, cut).join('')));
    return out || trimEnd(chars.slice(0, cut).join('')) || chars.slice(0, fits).join('');
  }

  function hasCjk(value) {
    return /[\u3400-\u9fff\uf900-\ufaff]/.test(value);
  }

  function endSentence(value, lang) {
    var trimmed = value.replace(/[，,。．.；;：:\s]+$/, '');
    if (!trimmed) return '';
    return trimmed + (lang === 'en' ? '.' : '。');
  }

  function capitalise(value) {
    return value.charAt(0).toUpperCase() + value.slice(1);
  }

  function quote(value, lang) {
    return lang === 'en' ? '“' + value + '”' : '「' + value + '」';
  }

  function pick(localised, lang) {
    if (!localised) return '';
    var v = localised[lang];
    return typeof v === 'string' ? v : '';
  }

  // ---- product subject ----------------------------------------------------

  var marketingWords = /(包邮|爆款|新款|\d{2,4}年?(春夏|秋冬|春季|夏季|秋季|冬季)?新款|现货|速发|正品|厂家直销|工厂直销|批发|一件代发|热卖|热销|网红|同款|特价|清仓|限时|促销|秒杀|官方旗舰店|官方|旗舰店|专柜|代购|亏本|冲量)/g;

  // A product name as the subject of a photo: shop noise removed, one line,
  // at most 80 columns, about 40 ideographs (cut at a word boundary). Falls
  // back to the name itself when the clean-up would leave nothing.
  function cleanSubject(name) {
    var cleaned = name
      .replace(/【[^】]*】|\[[^\]]*\]|〔[^〕]*〕/g, ' ')
      .replace(marketingWords, ' ')
      .replace(/\s+/g, ' ')
      .replace(/^[\s\-_|/·、,，]+|[\s\-_|/·、,，]+$/g, '');
    if (!cleaned) cleaned = name;
    return fitText(cleaned, 80);
  }

  function resolveHierarchy(input, T) {
    var source = object(input);
    var breakdown = object(source.breakdown);
    var copy = object(source.copy);
    var name = text(breakdown.productName) || text(copy.productTitle);
    var title = text(copy.title);
    var subject = name ? cleanSubject(name) : (title ? cleanSubject(title) : '');
    var points = textList(copy.points);
    return {
      productSubject: subject,
      productName: name,
      title: title,
      subtitle: text(copy.subtitle),
      points: points,
      proof: text(breakdown.proof),
      family: detectFamily(name + ' ' + title, object(T)),
      productLook: text(breakdown.productLook),
      audience: text(breakdown.audience),
      pain: text(breakdown.pain),
      scene: text(breakdown.scene),
      tone: text(breakdown.tone),
      constraint: text(breakdown.constraint),
      core: text(copy.core),
      bottomBar: text(copy.bottomBar),
      smallTag: text(copy.smallTag)
    };
  }

  // ---- classifying a product text -----------------------------------------

  // Keyword lists compiled once per list: lower case, whether the keyword is
  // an English word (matched as a whole word, plural allowed), and its score.
  var compiledLists = typeof Map === 'function' ? new Map() : null;

  function compileKeywords(keywords) {
    var cached = compiledLists && compiledLists.get(keywords);
    if (cached) return cached;
    var compiled = [];
    for (var i = 0; i < keywords.length; i++) {
      var entry = keywords[i];
      var keyword = Array.isArray(entry) ? entry[0] : entry;
      var weight = Array.isArray(entry) && typeof entry[1] === 'number' ? entry[1] : 3;
      if (typeof keyword !== 'string' || !keyword) continue;
      keyword = keyword.toLowerCase();
      var ascii = /^[\x00-\x7f]+$/.test(keyword);
      var escaped = keyword.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      compiled.push({
        keyword: keyword,
        pattern: ascii ? new RegExp('(^|[^a-z0-9])' + escaped + '(s|es)?(?![a-z0-9])') : null,
        // A longer Chinese keyword is more specific; an English word counts as two characters.
        score: weight * (ascii ? 2 : graphemes(keyword).length)
      });
    }
    if (compiledLists) compiledLists.set(keywords, compiled);
    return compiled;
  }

  // Sum of the scores of the keywords found in the (lower-case) haystack.
  function keywordScore(haystack, keywords) {
    if (!Array.isArray(keywords)) return 0;
    var compiled = compileKeywords(keywords);
    var score = 0;
    for (var i = 0; i < compiled.length; i++) {
      var k = compiled[i];
      if (haystack.indexOf(k.keyword) < 0) continue;
      if (k.pattern && !k.pattern.test(haystack)) continue;
      score += k.score;
    }
    return score;
  }

  function familyScores(value, T) {
    var haystack = String(value || '').toLowerCase();
    var families = object(object(T).families);
    var scores = {};
    for (var key in families) {
      if (Object.prototype.hasOwnProperty.call(families, key))
        scores[key] = keywordScore(haystack, object(families[key]).keywords);
    }
    return scores;
  }

  // The family key that a product text names most strongly, or ''.
  function detectFamily(value, T) {
    var scores = familyScores(value, T);
    var best = '', bestScore = 0;
    for (var key in scores) {
      if (scores[key] > bestScore) { best = key; bestScore = scores[key]; }
    }
    return best;
  }

  // The visual group of `preset` for a product text: the listed group whose
  // family (and own keywords, if any) the text names most strongly; the
  // default group when nothing fits. The first group wins a tie.
  function matchShopGroup(preset, value, T) {
    var p = object(preset);
    var templates = T || (typeof globalThis !== 'undefined' ? globalThis.MaveloPromptTemplates : undefined);
    var groups = Array.isArray(p.visualGroups) ? p.visualGroups : [];
    var scores = familyScores(value, templates);
    var haystack = String(value || '').toLowerCase();
    var best = null, bestScore = 0;
    for (var i = 0; i < groups.length; i++) {
      var group = object(groups[i]);
      var score = (scores[group.family] || 0) + keywordScore(haystack, group.keywords);
      if (score > bestScore) { best = groups[i]; bestScore = score; }
    }
    return best || p.defaultGroup || null;
  }

  function allGroups(preset) {
    var groups = Array.isArray(preset.visualGroups) ? preset.visualGroups.slice() : [];
    if (preset.defaultGroup) groups.push(preset.defaultGroup);
    return groups;
  }

  // The group for this image: the one picked for the product link, else the
  // matched one, else the preset's default.
  function resolveGroup(preset, linkGroupKey, productText, T) {
    if (!preset || typeof preset !== 'object') return null;
    if (linkGroupKey) {
      var groups = allGroups(preset);
      for (var i = 0; i < groups.length; i++) {
        if (groups[i] && groups[i].key === linkGroupKey) return groups[i];
      }
    }
    var matched = matchShopGroup(preset, productText, T);
    return matched && typeof matched === 'object' ? matched : null;
  }

  // ---- the brief --------------------------------------------------------------

  // One labelled line of the brief; '' when there is nothing to say.
  function section(L, lang, label, body) {
    var b = endSentence(body, lang);
    if (!b) return '';
    return (text(L[label]) || label) + (lang === 'en' ? ': ' : '：') + b;
  }

  // A sentence of its own, starting with a capital in English.
  function sentence(value, lang) {
    var s = endSentence(value, lang);
    return lang === 'en' ? capitalise(s) : s;
  }

  function join(parts, lang) {
    var out = [];
    for (var i = 0; i < parts.length; i++) if (parts[i]) out.push(parts[i]);
    return out.join(lang === 'en' ? '; ' : '；');
  }

  function list(parts, lang) {
    var out = [];
    for (var i = 0; i < parts.length; i++) if (parts[i]) out.push(parts[i]);
    if (lang !== 'en') return out.join('、');
    if (out.length < 3) return out.join(' and ');
    return out.slice(0, -1).join(', ') + ' and ' + out[out.length - 1];
  }

  // An outside text inside an English brief: Chinese texts are quoted and
  // marked, so the brief itself stays in one language.
  function foreign(value, lang, words) {
    if (lang !== 'en' || !hasCjk(value)) return value;
    return quote(value, lang) + ' ' + text(words.inChinese);
  }

  function referenceName(refName, lang) {
    var name = text(refName);
    if (lang === 'zh') return name || '上传产品图';
    var numbered = /^参考图\s*(\d+)$/.exec(name);
    if (numbered) return 'reference image ' + numbered[1];
    if (name === 'SKU规格图') return 'the SKU variant image';
    if (!name || name === '上传产品图' || hasCjk(name)) return 'the uploaded product photo';
    return name;
  }

  function strengthSentence(value, T, L, lang, floor) {
    var n = typeof value === 'number' && isFinite(value) ? Math.round(value) : 72;
    var bands = Array.isArray(T.strengthBands) ? T.strengthBands : [];
    for (var i = 0; i < bands.length; i++) {
      if (Math.max(n, floor) >= bands[i].min) {
        if (n < floor) return pick(bands[i], lang);
        return text(L.strength) + ' ' + n + '%' + (lang === 'en' ? ', ' : '，') + pick(bands[i], lang);
      }
    }
    return '';
  }

  // The workbench's reference-keeping text, else the templates' own.
  function keepSentence(keep, lang, common) {
    var k = object(keep);
    var own = lang === 'en' ? text(k.en) : text(k.prompt);
    return (own || text(common.keep)).replace(/[，,。．.；;\s]+$/, '');
  }

  // The visual group's colours and what they are used for. On a poster the
  // poster style owns the background, so the group colours the props, colour
  // blocks and accents only; without lettering there is no text colour.
  function paletteSentence(group, lang, poster, lettered) {
    var name = lang === 'en' ? (text(group.nameEn) || text(group.name)) : text(group.name);
    var parts = [];
    var roles = lang === 'en'
      ? [['base', 'base'], ['main', 'main'], ['accent', 'accent'], ['text', 'text colour']]
      : [['base', '底色'], ['main', '主色'], ['accent', '点缀色'], ['text', '文字色']];
    for (var i = 0; i < roles.length; i++) {
      var role = roles[i][0];
      if (poster && role === 'base') continue;
      if ((poster || !lettered) && role === 'text') continue;
      var value = text(group[role]);
      if (!value) continue;
      if (lang === 'en') {
        var hex = /#[0-9A-Fa-f]{6}/.exec(value);
        value = hex ? hex[0] : value;
      }
      parts.push(roles[i][1] + ' ' + value);
    }
    if (!parts.length) return '';
    var use;
    if (lang === 'en') {
      use = poster ? 'props, colour blocks and accents use these soft colours, the background follows the poster style'
                   : (lettered ? 'background, props and lettering' : 'background and props') + ' keep to this soft palette';
      return 'visual group ' + quote(name, lang) + ': ' + parts.join(', ') + '; ' + use + ', while the product keeps its own true colours';
    }
    use = poster ? '道具、色块与点缀使用这组低饱和配色，背景按上面的海报风格'
                 : (lettered ? '背景、道具与文字' : '背景与道具') + '以这组低饱和配色为主调';
    return '店铺视觉组' + quote(name, lang) + '：' + parts.join('，') + '；' + use + '，产品本身保持参考图原色';
  }

  function familyFor(knownFamily, productText, group, categoryKey, T) {
    var families = object(T.families);
    var key = typeof knownFamily === 'string' && families[knownFamily] ? knownFamily : detectFamily(productText, T);
    if (!key && group && families[group.family]) key = group.family;
    if (!key) {
      var category = text(categoryKey).toLowerCase();
      var aliases = object(T.categoryFamilies);
      if (category && typeof aliases[category] === 'string') key = aliases[category];
    }
    return object(families[key]).zh ? families[key] : object(T.genericFamily);
  }

  // The copy an image letters word for word: the title and subtitle when the
  // shot takes them, and as many selling points as it takes, each narrow
  // enough to letter (a wider one is left out whole, never cut).
  function copyToLetter(spec, copy, limits) {
    var points = [];
    for (var i = 0; i < copy.points.length && points.length < spec.points; i++) {
      if (width(copy.points[i]) <= limits.point) points.push(copy.points[i]);
    }
    return {
      title: spec.headline ? copy.title : '',
      subtitle: spec.subtitle ? copy.subtitle : '',
      points: points
    };
  }

  // The lettered copy as one sentence: "主标题「…」；卖点「…」、「…」".
  function copySentence(lang, letters, words) {
    var parts = [];
    var translate = lang === 'en' ? ' ' + text(words.translate) : '';
    function item(label, value) {
      parts.push(label + (lang === 'en' ? ' ' : '') + quote(value, lang) + (lang === 'en' && hasCjk(value) ? translate : ''));
    }
    if (letters.title) item(text(words.headline), letters.title);
    if (letters.subtitle) item(text(words.subline), letters.subtitle);
    if (letters.points.length) {
      var quoted = [];
      var anyCjk = false;
      for (var i = 0; i < letters.points.length; i++) {
        quoted.push(quote(letters.points[i], lang));
        anyCjk = anyCjk || hasCjk(letters.points[i]);
      }
      parts.push(text(words.benefits) + (lang === 'en' ? ' ' : '') + quoted.join(lang === 'en' ? ', ' : '、') +
                 (lang === 'en' && anyCjk ? translate : ''));
    }
    return join(parts, lang);
  }

  // Selling points named in an English brief: quoted, Chinese ones marked.
  function showList(points, words) {
    var quoted = [];
    var anyCjk = false;
    for (var i = 0; i < points.length; i++) {
      quoted.push(quote(points[i], 'en'));
      anyCjk = anyCjk || hasCjk(points[i]);
    }
    return quoted.join(', ') + (anyCjk ? ' ' + text(words.inChinese) : '');
  }

  function anyEnglishCopy(letters) {
    if (letters.title && !hasCjk(letters.title)) return true;
    if (letters.subtitle && !hasCjk(letters.subtitle)) return true;
    for (var i = 0; i < letters.points.length; i++) if (!hasCjk(letters.points[i])) return true;
    return false;
  }

  function shotVariant(shot, shotSub) {
    var variants = Array.isArray(shot.variants) ? shot.variants : [];
    for (var i = 0; i < variants.length; i++) {
      var words = variants[i].match || [];
      for (var j = 0; j < words.length; j++) {
        if (shotSub.indexOf(words[j]) >= 0) return variants[i];
      }
    }
    return null;
  }

  function posterStyleFor(custom, T) {
    var styles = Array.isArray(T.posterStyles) ? T.posterStyles : [];
    var named = /【([^】]+)】/.exec(custom);
    for (var i = 0; i < styles.length; i++) {
      if (named && styles[i].name === named[1]) return styles[i];
    }
    return null;
  }

  function buildPrompt(ctx, T) {
    T = object(T);
    var c = object(ctx);
    var platformKey = text(c.platformKey);
    var platforms = object(T.platforms);
    var platform = object(platforms[platformKey] || T.genericPlatform);
    var lang = platform.lang === 'en' ? 'en' : 'zh';
    var L = object(object(T.sections)[lang]);
    var common = object(object(T.common)[lang]);
    var limits = object(object(T.fit)[lang]);
    function limit(name, fallback) { return typeof limits[name] === 'number' ? limits[name] : fallback; }
    var hierarchy = object(c.hierarchy);
    var breakdown = object(c.breakdown);

    var productName = text(breakdown.productName) || text(hierarchy.productName);
    var subject = text(hierarchy.productSubject) || (productName ? cleanSubject(productName) : '');
    var copy = {
      title: fitText(text(c.copyTitle) || text(hierarchy.title), limit('title', 32)),
      subtitle: fitText(text(c.copySubtitle) || text(hierarchy.subtitle), limit('subtitle', 40)),
      points: textList(c.copyPoints)
    };
    if (!copy.points.length) copy.points = textList(hierarchy.points);
    // The workbench sends the selling points as the proof when there is no
    // proof of its own: they are no product facts.
    var proof = text(breakdown.proof);
    if (proof === copy.points.join(' · ')) proof = '';
    var custom = fitText(text(c.custom), limit('custom', 800));
    var shotKey = text(c.shotKey);
    var shotSub = text(c.shotSub);
    var ref = referenceName(c.refName, lang);
    var withText = c.withText === true;

    var kind = 'shot';
    if (shotSub === '白底SKU图' || text(c.refName) === 'SKU规格图') kind = 'sku';
    else if (!shotKey) kind = 'poster';
    var shots = object(T.shots);
    var shot = kind === 'shot' ? object(shots[shotKey]) : {};
    var knownShot = kind === 'shot' && !!shot[lang];
    if (kind === 'shot' && !knownShot) shot = object(shots.selling);
    var art = kind === 'poster' ? object(object(T.poster)[lang])
            : kind === 'sku' ? object(object(T.sku)[lang]) : object(shot[lang]);
    var isWhite = kind === 'sku' || shot.white === true;
    var isModule = kind === 'shot' && /^detail[A-Z]/.test(shotKey);
    var variant = kind === 'shot' ? shotVariant(shot, shotSub) : null;
    var style = kind === 'poster' ? posterStyleFor(custom, T) : null;
    var ugc = lang === 'en' && c.tkUGC === true && kind === 'shot' && shot.ugc === true;
    var extra = kind === 'shot' && !isModule ? custom : '';
    var styleLine = '';
    if (kind === 'poster') {
      if (style) {
        styleLine = pick(style.look, lang);
        var extraAt = custom.indexOf('额外要求：');
        if (extraAt >= 0) extra = custom.slice(extraAt + 5).trim();
      } else if (custom) {
        styleLine = foreign(custom, lang, common);
      } else if (Array.isArray(T.posterStyles) && T.posterStyles[0]) {
        style = T.posterStyles[0];
        styleLine = pick(style.look, lang);
      }
    }

    // What the image letters: nothing on a white background; otherwise the
    // copy the shot takes, word for word, and the shot's own kind of lettering
    // (dimensions, scene captions), and only when the request asks for text.
    var textSpec = kind === 'poster' ? { headline: true, subtitle: true, points: 3 }
      : { headline: !!shot.headline, subtitle: !!shot.subtitle, points: shot.points || 0 };
    if (variant && typeof variant.points === 'number') textSpec.points = variant.points;
    if (variant && variant.subtitle === false) textSpec.subtitle = false;
    var pointsSource = copy;
    if (variant && variant.pointsFrom && copy.points.length > variant.pointsFrom)
      pointsSource = { title: copy.title, subtitle: copy.subtitle, points: copy.points.slice(variant.pointsFrom) };
    var layout = object(art.text);
    var letters = copyToLetter(textSpec, pointsSource, { point: limit('point', 28) });
    if (!layout.headline) letters.title = '';
    if (!layout.subtitle) letters.subtitle = '';
    if (!layout.points) letters.points = [];
    var hasCopy = !!(letters.title || letters.subtitle || letters.points.length);
    var special = kind === 'shot' ? object(object(object(T.lettering)[shot.lettering])[lang]) : {};
    var hasSpecial = !!(special.withFacts || special.text);
    var lettered = withText && !isWhite && (hasCopy || hasSpecial);
    if (!lettered) letters = { title: '', subtitle: '', points: [] };

    var ratio = text(c.mainRatio) || (kind === 'shot' && !isModule ? '1:1' : '3:4');
    var ratioText = pick(object(T.ratios)[ratio], lang) ||
                    (lang === 'en' ? 'aspect ratio ' + ratio : '画幅比例 ' + ratio);
    var subjectText = subject ? quote(subject, lang) : (lang === 'en' ? 'the product' : '商品');
    if (lang === 'en' && hasCjk(subject)) subjectText += ' (its Chinese listing name)';
    var groupText = productName + ' ' + copy.title;
    var preset = c.shopPreset && typeof c.shopPreset === 'object' ? c.shopPreset : null;
    var group = resolveGroup(preset, text(c.linkGroupKey), groupText, T);
    var family = object(familyFor(hierarchy.family, groupText, group, c.categoryKey, T)[lang]);
    var lines = [];

    // Task.
    if (lang === 'en') {
      lines.push(section(L, lang, 'task', 'Using ' + ref + ' as the only source of the product ' + subjectText + ', ' +
        (kind === 'sku' ? 'create a ' + art.name + ' (' + ratio + ')'
                        : (kind === 'poster' ? 'design a ' : 'create a ') + platform.name + ' ' + art.name) + '. Goal: ' + art.goal));
    } else {
      var shotName = art.name + (kind === 'shot' && shotSub && art.name.indexOf(shotSub) < 0 ? '（' + shotSub + '）' : '');
      lines.push(section(L, lang, 'task', '以' + ref + '中的' + subjectText + '为唯一主体，' +
        (kind === 'sku' ? '制作一张' + art.name + '（' + ratio + '）'
                        : (kind === 'poster' ? '为' + platform.name + '设计一张' : '制作一张' + platform.name) + shotName) +
        '。目标：' + art.goal));
    }
    if (kind === 'shot' && !knownShot && shotSub)
      lines.push(sentence((lang === 'en' ? 'This image is about: ' : '本张主题：') + quote(shotSub, lang), lang));

    // What must stay true to the product photo. White-background images show
    // the product as it ships (a SKU image one exact variant): they are always
    // held to high fidelity.
    var strength = strengthSentence(c.refStrength, T, L, lang, isWhite ? 80 : -Infinity);
    lines.push(section(L, lang, 'keep', keepSentence(c.keep, lang, common) +
                                     (lang === 'en' ? '. ' + capitalise(strength) : '；' + strength)));

    // Composition, setting and light.
    if (kind === 'sku') {
      lines.push(section(L, lang, 'composition', join([ratioText].concat(art.rules || []), lang)));
    } else if (kind === 'poster') {
      lines.push(section(L, lang, 'composition', join([art.composition, ratioText], lang)));
      lines.push(section(L, lang, 'posterStyle', styleLine));
    } else {
      var compositionText = join([ugc && art.ugcComposition ? art.ugcComposition : art.composition, ratioText], lang);
      if (variant) compositionText = pick(variant, lang) + (lang === 'en' ? '. ' + capitalise(compositionText) : '。' + compositionText);
      lines.push(section(L, lang, 'composition', compositionText));
      var focus = (variant && variant.focus) || shot.focus;
      if (isWhite) {
        lines.push(section(L, lang, 'background', pick(T.whiteRules, lang)));
      } else if (shotKey === 'scene' || shotKey === 'detailScene') {
        lines.push(section(L, lang, 'setting', join([family.scene, family.people], lang) +
                                             (lang === 'en' ? '; mood: ' : '；氛围：') + family.mood));
      } else if (shotKey === 'detail' || shotKey === 'trustShot' || shotKey === 'detailMaterial') {
        lines.push(section(L, lang, 'detailFocus', focus === 'material' ? family.material : family.detail));
      } else if (shotKey === 'size' || shotKey === 'detailSize') {
        lines.push(section(L, lang, 'scale', family.scale));
      }
    }
    // Product facts: the only source of figures on a lettered image, otherwise
    // a help for true proportions that is not written on the image.
    if (proof && (kind === 'sku' || shot.lettering === 'dimensions' || shotKey === 'trustShot' || shotKey === 'detailMaterial'))
      lines.push(section(L, lang, lettered ? 'facts' : 'factsPlain', foreign(proof, lang, common)));
    if (kind === 'shot' && !ugc) lines.push(section(L, lang, 'light', art.light));
    if (isModule && custom) lines.push(section(L, lang, 'brief', foreign(custom, lang, common)));

    // Colour, store and marketplace look.
    if (!isWhite) {
      var poster = kind === 'poster';
      if (group) {
        lines.push(section(L, lang, 'colour', paletteSentence(object(group), lang, poster, lettered) +
          (group.mood && !poster ? (lang === 'en' ? '; mood: ' : '；氛围：') + pick(group.mood, lang) : '')));
      } else {
        lines.push(section(L, lang, 'colour', poster ? common.posterNeutralPalette : common.neutralPalette));
      }
      if (preset) {
        var tone = poster && preset.posterTone ? preset.posterTone : preset.tone;
        if (tone) lines.push(section(L, lang, 'store', pick(tone, lang)));
      }
      var isMainImage = kind === 'shot' && !isModule;
      var platformTone = poster && platform.posterTone ? platform.posterTone : platform.tone;
      lines.push(section(L, lang, 'platform', join([platformTone, isMainImage ? platform.mainRules : ''], lang)));
    }

    // Selling points that the picture itself should prove, where it does not
    // letter them.
    if (!isWhite && !letters.points.length && copy.points.length &&
        (shotKey === 'scene' || shotKey === 'detail' || shotKey === 'detailScene'))
      lines.push(section(L, lang, 'show', lang === 'en' ? showList(copy.points.slice(0, 3), common)
                                                       : copy.points.slice(0, 3).join('、')));

    // Lettering: said once, all of it, or the one line that forbids it.
    if (lettered) {
      var place = [];
      // The composition key places the text block of a main image; scenes,
      // detail-page sections and posters place their text themselves.
      if (letters.title && kind === 'shot' && !isModule && shotKey !== 'scene')
        place.push(pick(object(T.compositions)[text(c.compKey)], lang));
      if (letters.title) place.push(layout.headline);
      if (letters.subtitle) place.push(layout.subtitle);
      if (letters.points.length) place.push(layout.points);
      if (style && hasCopy) place.push(pick(style.type, lang));
      if (kind === 'poster') place.push(layout.rule);
      if (special.withFacts) {
        place.push(proof ? special.withFacts : special.withoutFacts);
        if (shot.table && proof) place.push(special.table);
      }
      if (special.text) place.push(special.text);
      if (hasCopy) place.push(platform.textStyle);
      if (letters.points.length && platform.pointsStyle) place.push(platform.pointsStyle);
      var body = join(place, lang);
      if (hasCopy) body = endSentence(body, lang) + (lang === 'en' ? ' Text: ' : '文案：') + copySentence(lang, letters, common);
      lines.push(section(L, lang, 'text', body));
      var rules;
      if (special.text) {
        rules = special.rule;
      } else if (lang === 'en') {
        rules = common.textRules + (anyEnglishCopy(letters) ? '; ' + common.verbatim : '') +
                (special.withFacts ? ' besides the dimension annotations' : '');
      } else {
        // Chinese lettering is set in simplified Chinese; Latin copy as written.
        rules = hasCopy ? (anyEnglishCopy(letters) ? '画面文字' : text(common.chinese) + '，') +
                          common.textRules.replace('除这些文案外', special.withFacts ? '除这些文案和尺寸标注外' : '除这些文案外')
                        : special.rule;
      }
      lines.push(sentence(rules, lang));
    } else {
      lines.push(section(L, lang, 'text', common.noText));
    }

    // A set that must look like one shoot.
    if (c.hasStyleAnchor === true) {
      var anchorParts = object(common.anchorParts);
      var what = [].concat(anchorParts.light || []);
      if (!isWhite) what = what.concat(anchorParts.background || []);
      if (lettered && hasCopy) what = what.concat(anchorParts.type || []);
      lines.push(sentence(text(common.anchor).replace('{what}', list(what, lang)), lang));
    }
    if (ugc) lines.push(sentence(common.ugc, lang));

    // The seller's own requirement.
    if (extra) lines.push(section(L, lang, 'extra', foreign(extra, lang, common)));

    lines.push(sentence(ugc ? common.ugcQuality : common.quality, lang));
    lines.push(sentence(common.avoid, lang));

    var out = [];
    for (var i = 0; i < lines.length; i++) if (lines[i]) out.push(lines[i]);
    return out.join('\n');
  }

  return {
    version: '1.0.0',
    resolveHierarchy: resolveHierarchy,
    buildPrompt: buildPrompt,
    matchShopGroup: matchShopGroup
  };
})();
