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

  // At most `max` characters (code points, never half a surrogate pair).
  function clip(value, max) {
    var chars = Array.from(value);
    return chars.length > max ? chars.slice(0, max).join('') + '…' : value;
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
  // at most 40 characters. Falls back to the name itself when the clean-up
  // would leave nothing.
  function cleanSubject(name) {
    var cleaned = name
      .replace(/【[^】]*】|\[[^\]]*\]|〔[^〕]*〕/g, ' ')
      .replace(marketingWords, ' ')
      .replace(/\s+/g, ' ')
      .replace(/^[\s\-_|/·、,，]+|[\s\-_|/·、,，]+$/g, '');
    if (!cleaned) cleaned = name;
    return clip(cleaned, 40);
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
        score: weight * (ascii ? 2 : Array.from(keyword).length)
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

  function paletteSentence(group, lang) {
    var name = lang === 'en' ? (text(group.nameEn) || text(group.name)) : text(group.name);
    var parts = [];
    var roles = lang === 'en'
      ? [['base', 'base'], ['main', 'main'], ['accent', 'accent'], ['text', 'text colour']]
      : [['base', '底色'], ['main', '主色'], ['accent', '点缀色'], ['text', '文字色']];
    for (var i = 0; i < roles.length; i++) {
      var value = text(group[roles[i][0]]);
      if (!value) continue;
      if (lang === 'en') {
        var hex = /#[0-9A-Fa-f]{6}/.exec(value);
        value = hex ? hex[0] : value;
      }
      parts.push(roles[i][1] + ' ' + value);
    }
    if (!parts.length) return '';
    return lang === 'en'
      ? 'visual group ' + quote(name, lang) + ': ' + parts.join(', ') + '; background, props and lettering use only this soft palette, while the product keeps its own true colours'
      : '店铺视觉组' + quote(name, lang) + '：' + parts.join('，') + '；背景、道具与文字严格使用这组低饱和配色，产品本身保持参考图原色';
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

  // The texts lettered on the image, as one sentence, or '' for none.
  function lettering(lang, spec, copy, words) {
    var parts = [];
    var sep = lang === 'en' ? '; ' : '；';
    var translate = lang === 'en' ? ' ' + text(words.translate) : '';
    function item(label, value) {
      parts.push(label + quote(value, lang) + (lang === 'en' && hasCjk(value) ? translate : ''));
    }
    if (spec.headline && copy.title) item(text(words.headline) + (lang === 'en' ? ' ' : ''), copy.title);
    if (spec.subtitle && copy.subtitle) item(text(words.subline) + (lang === 'en' ? ' ' : ''), copy.subtitle);
    var points = copy.points;
    if (points.length && spec.points > 0) {
      var quoted = [];
      var anyCjk = false;
      for (var i = 0; i < points.length && i < spec.points; i++) {
        quoted.push(quote(points[i], lang));
        anyCjk = anyCjk || hasCjk(points[i]);
      }
      parts.push(text(words.benefits) + (lang === 'en' ? ' ' : '') + quoted.join(lang === 'en' ? ', ' : '、') +
                 (lang === 'en' && anyCjk ? translate : ''));
    }
    return parts.join(sep);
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
    var hierarchy = object(c.hierarchy);
    var breakdown = object(c.breakdown);

    var productName = text(breakdown.productName) || text(hierarchy.productName);
    var subject = text(hierarchy.productSubject) || (productName ? cleanSubject(productName) : '');
    var copy = {
      title: clip(text(c.copyTitle) || text(hierarchy.title), 40),
      subtitle: clip(text(c.copySubtitle) || text(hierarchy.subtitle), 40),
      points: textList(c.copyPoints)
    };
    if (!copy.points.length) copy.points = textList(hierarchy.points);
    for (var p = 0; p < copy.points.length; p++) copy.points[p] = clip(copy.points[p], 24);
    var proof = text(breakdown.proof);
    if (proof === copy.points.join(' · ')) proof = '';
    var custom = clip(text(c.custom), 400);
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
    var art = object(shot[lang]);
    var isWhite = kind === 'sku' || shot.white === true;
    var variant = kind === 'shot' ? shotVariant(shot, shotSub) : null;

    var preset = c.shopPreset && typeof c.shopPreset === 'object' ? c.shopPreset : null;
    var productText = productName + ' ' + copy.title;
    var group = resolveGroup(preset, text(c.linkGroupKey), productText, T);
    var family = object(familyFor(hierarchy.family, productText, group, c.categoryKey, T)[lang]);

    var ratio = text(c.mainRatio) || (kind === 'shot' && !/^detail/.test(shotKey) ? '1:1' : '3:4');
    var ratioText = pick(object(T.ratios)[ratio], lang) ||
                    (lang === 'en' ? 'aspect ratio ' + ratio : '画幅比例 ' + ratio);
    var subjectText = subject ? quote(subject, lang) : (lang === 'en' ? 'the product' : '商品');
    if (lang === 'en' && hasCjk(subject)) subjectText += ' (its Chinese listing name)';
    var lines = [];
    var extra = kind === 'shot' && !/^detail[A-Z]/.test(shotKey) ? custom : '';

    // Task.
    if (kind === 'sku') {
      var skuArt = object(object(T.sku)[lang]);
      lines.push(section(L, lang, 'task', lang === 'en'
        ? 'Using ' + ref + ' as the only source of the product ' + subjectText + ', create a ' + skuArt.name + ' (' + ratio + '). Goal: ' + skuArt.goal
        : '以' + ref + '中的' + subjectText + '为唯一主体，制作一张' + skuArt.name + '（' + ratio + '）。目标：' + skuArt.goal));
    } else if (kind === 'poster') {
      var posterArt = object(object(T.poster)[lang]);
      lines.push(section(L, lang, 'task', lang === 'en'
        ? 'Using ' + ref + ' as the only source of the product ' + subjectText + ', design a ' + platform.name + ' ' + posterArt.name + '. Goal: ' + posterArt.goal
        : '以' + ref + '中的' + subjectText + '为唯一主体，为' + platform.name + '设计一张' + posterArt.name + '。目标：' + posterArt.goal));
    } else {
      var shotName = art.name + (lang === 'zh' && shotSub && art.name.indexOf(shotSub) < 0 ? '（' + shotSub + '）' : '');
      lines.push(section(L, lang, 'task', lang === 'en'
        ? 'Using ' + ref + ' as the only source of the product ' + subjectText + ', create a ' + platform.name + ' ' + art.name + '. Goal: ' + art.goal
        : '以' + ref + '中的' + subjectText + '为唯一主体，制作一张' + platform.name + shotName + '。目标：' + art.goal));
      if (!knownShot && shotSub)
        lines.push(lang === 'en' ? endSentence('This image is about: ' + quote(shotSub, lang), lang)
                                 : endSentence('本张主题：' + quote(shotSub, lang), lang));
    }

    // What must stay true to the product photo.
    // White-background images show the product as it ships (a SKU image one
    // exact variant): they are always held to high fidelity.
    lines.push(section(L, lang, 'keep', keepSentence(c.keep, lang, common) + (lang === 'en' ? '. ' : '；') +
                                     strengthSentence(c.refStrength, T, L, lang, isWhite ? 80 : -Infinity)));

    if (kind === 'sku') {
      var rules = object(object(T.sku)[lang]).rules || [];
      lines.push(section(L, lang, 'composition', ratioText + (lang === 'en' ? '; ' : '；') + rules.join(lang === 'en' ? '; ' : '；')));
      if (proof) lines.push(section(L, lang, 'facts', proof));
    } else if (kind === 'poster') {
      var pArt = object(object(T.poster)[lang]);
      var style = posterStyleFor(custom, T);
      lines.push(section(L, lang, 'composition', pArt.composition + (lang === 'en' ? '; ' : '；') + ratioText));
      if (style) {
        lines.push(section(L, lang, 'posterStyle', pick(style, lang)));
        var extraAt = custom.indexOf('额外要求：');
        if (extraAt >= 0) extra = custom.slice(extraAt + 5).trim();
      } else if (custom) {
        lines.push(section(L, lang, 'posterStyle', custom));
      } else {
        var fallback = (Array.isArray(T.posterStyles) && T.posterStyles[0]) || null;
        if (fallback) lines.push(section(L, lang, 'posterStyle', pick(fallback, lang)));
      }
    } else {
      var compositionText = art.composition + (lang === 'en' ? '; ' : '；') + ratioText;
      if (variant) compositionText = pick(variant, lang) + (lang === 'en' ? '. ' + capitalise(compositionText) : '。' + compositionText);
      lines.push(section(L, lang, 'composition', compositionText));
      var focus = (variant && variant.focus) || shot.focus;
      if (isWhite) {
        lines.push(section(L, lang, 'background', pick(T.whiteRules, lang)));
      } else if (shotKey === 'scene' || shotKey === 'detailScene') {
        lines.push(section(L, lang, 'setting', family.scene + (lang === 'en' ? '; ' : '；') + family.people +
                                             (lang === 'en' ? '; mood: ' : '；氛围：') + family.mood));
      } else if (shotKey === 'detail' || shotKey === 'trustShot' || shotKey === 'detailMaterial') {
        lines.push(section(L, lang, 'detailFocus', focus === 'material' ? family.material : family.detail));
      } else if (shotKey === 'size' || shotKey === 'detailSize') {
        lines.push(section(L, lang, 'scale', family.scale));
      }
      if (shot.numbers) lines.push(endSentence(pick(shot.numbers, lang), lang));
      if (proof && (shot.numbers || shotKey === 'trustShot' || shotKey === 'detailMaterial'))
        lines.push(section(L, lang, 'facts', proof));
      lines.push(section(L, lang, 'light', art.light));
      if (/^detail[A-Z]/.test(shotKey) && custom) lines.push(section(L, lang, 'brief', custom));
    }

    // Colour, store and marketplace look.
    if (!isWhite) {
      if (group) {
        lines.push(section(L, lang, 'colour', paletteSentence(object(group), lang) +
                                           (group.mood ? (lang === 'en' ? '; mood: ' : '；氛围：') + pick(group.mood, lang) : '')));
      } else {
        lines.push(section(L, lang, 'colour', common.neutralPalette));
      }
      if (preset) {
        var tone = kind === 'poster' && preset.posterTone ? preset.posterTone : preset.tone;
        if (tone) lines.push(section(L, lang, 'store', pick(tone, lang)));
      }
      var isMainImage = kind === 'shot' && !/^detail[A-Z]/.test(shotKey);
      lines.push(section(L, lang, 'platform', platform.tone +
                                           (isMainImage && platform.mainRules ? (lang === 'en' ? '; ' : '；') + platform.mainRules : '')));
    }

    // Selling points the picture itself should prove.
    if (!isWhite && copy.points.length && (shotKey === 'scene' || shotKey === 'detail' || shotKey === 'detailScene'))
      lines.push(section(L, lang, 'show', copy.points.slice(0, 3).join(lang === 'en' ? ', ' : '、')));

    // Lettering.
    var textSpec;
    var layout;
    if (kind === 'poster') {
      textSpec = { headline: true, subtitle: true, points: 3 };
      layout = object(object(T.poster)[lang]).text;
    } else {
      textSpec = { headline: !!shot.headline, subtitle: !!shot.subtitle, points: shot.points || 0 };
      if (variant && typeof variant.points === 'number') textSpec.points = variant.points;
      layout = art.text;
    }
    var copyForImage = copy;
    if (variant && variant.pointsFrom && copy.points.length > variant.pointsFrom) {
      copyForImage = { title: copy.title, subtitle: copy.subtitle, points: copy.points.slice(variant.pointsFrom) };
    }
    var letters = kind === 'sku' || isWhite ? '' : lettering(lang, textSpec, copyForImage, common);
    if (withText && layout && letters) {
      // The composition key places the headline block of a main image; scenes,
      // grids, detail-page sections and posters place their text themselves.
      var comp = kind === 'shot' && !/^detail[A-Z]/.test(shotKey) && shotKey !== 'scene' && textSpec.headline
        ? pick(object(T.compositions)[text(c.compKey)], lang) : '';
      lines.push(section(L, lang, 'text', layout + (comp ? (lang === 'en' ? '; ' : '；') + comp : '') +
                                      (lang === 'en' ? '; ' : '；') + platform.textStyle + (lang === 'en' ? '. Text: ' : '。文案：') + letters));
      lines.push(endSentence(common.textRules, lang));
    } else {
      lines.push(section(L, lang, 'text', common.noText));
    }

    // A set that must look like one shoot.
    if (c.hasStyleAnchor === true) lines.push(endSentence(common.anchor, lang));
    if (lang === 'en' && c.tkUGC === true && !isWhite && kind !== 'poster') lines.push(endSentence(common.ugc, lang));

    // The seller's own requirement.
    if (extra) lines.push(section(L, lang, 'extra', extra));

    var ugc = lang === 'en' && c.tkUGC === true && !isWhite && kind !== 'poster';
    lines.push(endSentence(ugc ? common.ugcQuality : common.quality, lang));
    lines.push(endSentence(common.avoid, lang));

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
