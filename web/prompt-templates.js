// Template data of the image prompts: shop presets with their visual groups,
// and the texts the prompt engine assembles.
var MaveloPromptTemplates = {
  shopPresets: [
    {
      key: 'lunebo',
      name: 'Lunebo',
      visualGroups: [
        { key: 'nursery', name: '婴童安心', base: '奶油白 #F7F1E8', main: '燕麦米 #E6D5BE', accent: '雾霾蓝 #9DB4C0', text: '暖木棕 #6B5444',
          keywords: ['婴儿', '宝宝', '儿童', '围栏', '护栏', '爬行', '游戏床', '婴童', 'baby', 'playpen', 'toddler', 'kids'] },
        { key: 'kitchen', name: '厨房餐具', base: '亚麻白 #F4F1EA', main: '鼠尾草绿 #B7C4A8', accent: '陶土橙 #D9A47E', text: '深橄榄 #4F5A43',
          keywords: ['厨房', '锅', '碗', '盘', '餐具', '砧板', '刀', 'kitchen', 'pan', 'pot', 'bowl'] },
        { key: 'apparel', name: '服饰穿搭', base: '雾白 #F3F0EC', main: '灰粉 #E3C9C3', accent: '焦糖 #B9825A', text: '炭灰 #3F3A38',
          keywords: ['T恤', '衬衫', '外套', '裙', '裤', '上衣', '卫衣', 'shirt', 'dress', 'hoodie'] },
        { key: 'living', name: '居家收纳', base: '暖灰白 #F2EEE9', main: '浅胡桃 #C8AD8F', accent: '橄榄绿 #8A9A6B', text: '深咖 #4A3B30',
          keywords: ['收纳', '置物架', '抱枕', '地毯', '家居', 'storage', 'shelf'] }
      ],
      defaultGroup: { key: 'general', name: '通用暖调', base: '暖白 #FAF6F0', main: '浅沙 #E8DCCB', accent: '杏橘 #E9A178', text: '深灰褐 #4B4037' }
    }
  ]
};
