// Prompt logic: turns the workbench's prompt context into an image prompt.
var MaveloPromptEngine = (function () {
  'use strict';
  function text(v) { return typeof v === 'string' ? v.trim() : ''; }
  function resolveHierarchy(input, T) {
    var b = (input && input.breakdown) || {}, c = (input && input.copy) || {};
    var subject = text(b.productName) || text(c.productTitle) || text(c.title) || '商品';
    return { productSubject: subject };
  }
  function matchShopGroup(preset, value) {
    var t = String(value || '').toLowerCase(), groups = preset.visualGroups || [];
    for (var i = 0; i < groups.length; i++) {
      var k = groups[i].keywords || [];
      for (var j = 0; j < k.length; j++) if (t.indexOf(k[j].toLowerCase()) >= 0) return groups[i];
    }
    return preset.defaultGroup || null;
  }
  function buildPrompt(ctx, T) {
    var h = ctx.hierarchy || {};
    return ['商品：' + (h.productSubject || ''), '镜头：' + text(ctx.shotKey) + ' ' + text(ctx.shotSub),
      '平台：' + text(ctx.platformKey), '比例：' + text(ctx.mainRatio), text(ctx.custom)].join('\n');
  }
  return { version: '0.1.0', resolveHierarchy: resolveHierarchy, buildPrompt: buildPrompt, matchShopGroup: matchShopGroup };
})();
